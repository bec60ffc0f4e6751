#pragma once

#include "common/exact_state.h"
#include "common/goal.h"
#include "solve/position_bound.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class Core;
class Level;
class Player;
class SearchPartition;

// The distinct inputs of a frame, in the order the search tries them: ascending key bits
// (L 1, R 2, J 4, S 8), without left and right together, which the motion step plays as
// neither. Of the optimal scripts the search gives the first in this order, frame by frame.
constexpr unsigned kSearchInputs[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr int kSearchInputCount = 12;

struct SearchProgress {
    int frame;             // the frame whose states are being made
    std::uint64_t states;  // stored so far
    std::uint64_t played;  // frames played so far
    double seconds;
    std::uint64_t bytes;  // in use now
    int processes = 1;    // the figures above are summed over them
    double slowest = 0;   // the least share of its frontier a process has played in this frame
};

struct SearchSetup {
    Core* core = nullptr;  // each thread plays on a copy of its own, which draws nothing
    const Level* level = nullptr;
    const Player* prototype = nullptr;  // the movement parameters the frames play
    ExactState start{};
    std::int64_t startFrame = 0;  // frames played before the start, for the goals' frame field
    std::vector<Goal> goals;      // none may name the frame
    int maxFrames = 0;
    // Per goal, the most frames a script to it may take, where that is fewer than maxFrames:
    // one frame less than a script already known, to prove none shorter, or as many, to find
    // the first of that length. Empty, or 0 for a goal: maxFrames.
    std::vector<int> goalFrames;
    std::uint64_t maxBytes = 0;
    int threads = 1;
    bool prune = true;  // drop states the lower bound shows cannot reach a goal in time
    // Store the states packed where every state within the frames fits (see search.cpp);
    // false: whole, as the tests compare.
    bool packStates = true;
    // How far a frame moves the player on this level, where proven; the bound then counts the
    // goals' positions too.
    const PositionBound* position = nullptr;
    // Called about once a second, on the thread that called search().
    std::function<void(const SearchProgress&)> progress;
    const std::atomic<bool>* stop = nullptr;  // set to end the search early
    // The search's share of one spread over several processes, for every process alike; none:
    // the whole search here.
    SearchPartition* partition = nullptr;
};

enum class SearchEnd {
    kAllFound,   // every goal reached
    kBound,      // maxFrames searched
    kExhausted,  // no state is left to play: every reachable state was tried
    kMemory,     // stopped at maxBytes
    kStopped,    // stopped by `stop`
};

struct GoalAnswer {
    bool found = false;
    std::vector<unsigned> keys;  // one entry a frame
};

struct SearchResult {
    SearchEnd end = SearchEnd::kBound;
    int proven = 0;            // every frame up to this one was searched in full
    std::uint64_t states = 0;  // stored, from the levels finished
    std::uint64_t played = 0;
    double seconds = 0.0;
    std::uint64_t peakBytes = 0;      // of this process
    int shortProcess = -1;            // over several processes, the one short of memory
    std::vector<GoalAnswer> answers;  // one for each goal
};

// Breadth first over exact states from the start, duplicates removed, checking every goal at
// the end of every frame played: a goal is found at the fewest frames that reach it.
SearchResult search(const SearchSetup& setup);
