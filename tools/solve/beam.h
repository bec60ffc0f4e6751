#pragma once

#include "solve/search.h"

#include <cstdint>

// The widths the quick search tries, one after another: each pass keeps at most that many
// states a frame, and a pass runs only when the one before it found a script.
constexpr std::uint32_t kBeamWidths[] = {1024, 4096, 16384};
// Frames played at most by one pass (its width x its frames x the inputs), so that a goal far
// away, or never reached, costs the quick search seconds, not minutes.
constexpr std::uint64_t kBeamPlayBudget = 300'000'000;

struct BeamProgress {
    std::size_t goal;
    std::uint32_t width;
    int frame;
    int best;  // the fewest frames of a script found so far, 0 for none
};

// A quick search for a script to each goal, not a proof: frame by frame from the start, only
// the states of each frame that look nearest the goal (by an estimate of the frames still
// needed, which may be more than the truth) are kept. For goal g it gives the shortest script
// it found within setup.maxFrames, or nothing. The same for any number of threads. `found` is
// called on each shorter script, `progress` about once a second.
std::vector<GoalAnswer> beamSearch(
    const SearchSetup& setup,
    const std::function<void(std::size_t goal, const GoalAnswer& answer)>& found,
    const std::function<void(const BeamProgress&)>& progress);

// The estimate the quick search keeps states by: at least the lower bound, and where the goal
// names a position, the distance to it at the fastest a frame can move the player without a
// push-back.
double framesEstimate(const Goal& goal, const ExactState& state, const Player& prototype);
