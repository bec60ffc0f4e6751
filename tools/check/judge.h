#pragma once

#include "check/holds.h"
#include "check/properties.h"
#include "check/world.h"
#include "common/csv.h"
#include "common/exact_state.h"  // the tools' one exact state

#include <cstdint>
#include <string>
#include <vector>

// How a frame's state is kept and put back, for rewind: the exact state unless a test plants
// a fault.
struct StateKeeping {
    ExactState (*capture)(const Player& player, int spawnX, int spawnY) = snapshot;
    void (*restore)(Player& player, const ExactState& state) = ::restore;
};

// What every thread of a check shares: the level, the parameters and what is checked.
struct CheckSetup {
    CheckSetup(CheckLevel level, const MotionParams& motion, unsigned wanted,
               StateKeeping keeping = StateKeeping{});

    CheckLevel level;
    MotionParams motion;
    MotionLimits limits;
    unsigned wanted;  // property bits
    StateKeeping keeping;
    Player start;
};

// The first frame of a script that breaks each property, 0 for none.
struct FirstBreaks {
    std::int64_t frame[kPropertyCount] = {};
};

// A state along a run, to search every input from.
struct Sample {
    ExactState state;
    FallHistory history;
};

// A frame that breaks a property, at the end of a script.
struct BreakAt {
    Break at;
    FrameFacts last;              // the frame
    std::vector<SDL_Point> path;  // the player's position after each frame, from the first
};

// Plays scripts on the level and judges every frame; one per thread.
class Judge {
  public:
    explicit Judge(const CheckSetup& setup);

    // Plays the script from the spawn. With `rewindAfter` from 0 to the script's frames - 1, the
    // state after that frame is then put into a player with another past and the rest played
    // again. With `sampleAfter` at least 0 the state after that frame is kept in `sample`.
    void play(const Holds& holds, std::int64_t rewindAfter, FirstBreaks& breaks,
              std::int64_t sampleAfter = -1, Sample* sample = nullptr);
    // The first frame of the script that breaks `property`, trying every frame to rewind from
    // for rewind; 0 when none does.
    std::int64_t firstBreak(const Holds& holds, Property property);
    // What breaks `property` at the script's last frame, with its values.
    BreakAt describe(const Holds& holds, Property property);
    // One frame from `from` with `keys` held: the properties among `wanted` it breaks, and the
    // state and history it ends in.
    unsigned expand(const Sample& from, unsigned keys, unsigned wanted, Sample& next);

  private:
    const CheckSetup& setup;
    World world;
    World other;
    Player strange;  // a player with a past of its own, to rewind into
    Camera strangeCamera;
    std::vector<FrameRow> rows;  // rows of a run, from frame rowsFrom on
    std::int64_t rowsFrom = 1;
    std::vector<ExactState> states;  // states[i] after frame i of a run, for rewind

    // Plays the script from the spawn to frame `frames`, judging `wanted`.
    void playFrom(const Holds& holds, unsigned wanted, FirstBreaks& breaks, std::int64_t keepAfter,
                  ExactState* kept, std::int64_t sampleAfter, Sample* sample);
    // Puts `state` into the strange player and plays frames after `after` to `last`: the
    // first frame whose row differs from rows[frame - after - 1], or 0.
    std::int64_t replayAfter(const Holds& holds, const ExactState& state, std::int64_t after,
                             std::int64_t last);
    // Plays the script keeping every frame's row and the state after every frame.
    void playKeepingEveryState(const Holds& holds);
    std::string describeRewind(const Holds& holds);
};
