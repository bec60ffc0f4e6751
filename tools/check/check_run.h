#pragma once

#include "check/holds.h"
#include "check/judge.h"
#include "check/properties.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// What a check plays.
struct CheckPlan {
    std::int64_t runs = 40000;
    std::int64_t frames = 300;  // per run
    std::uint64_t seed = 1;
    int depth = 0;    // frames of every input from states sampled along the runs; 0: none
    int threads = 1;  // at least 1
};

// The most a thread keeps for each frame of the run it plays or shrinks: the frame's row, for
// rewind, and its state, for rewinding from every frame while a failure is shrunk.
constexpr std::uint64_t kRunBytesPerFrame = sizeof(FrameRow) + sizeof(ExactState);

// The most the check's runs keep at once: one run's frames on each thread that plays one.
std::uint64_t runBytes(const CheckPlan& plan);

constexpr int kFindingsPerProperty = 3;  // failing scripts shrunk and kept, per property

// A failing script, shrunk, and what breaks at its last frame.
struct Finding {
    Holds holds;
    BreakAt at;
};

struct PropertyResult {
    std::int64_t frames = 0;        // frames judged along the runs
    std::int64_t failedRuns = 0;    // runs with a frame that breaks it
    std::int64_t searchFrames = 0;  // frames tried by the search from sampled states
    std::int64_t searchFailed = 0;  // of those, frames that break it
    std::vector<Finding> findings;  // the shortest first

    bool failed() const { return failedRuns > 0 || searchFailed > 0; }
};

struct CheckResult {
    bool stopped = false;           // a stop request ended it early: the rest is partial
    std::int64_t searchStates = 0;  // distinct states searched from
    PropertyResult property[kPropertyCount];
};

// The random script of run `index`, and the frames it is rewound and sampled after.
struct PlannedRun {
    Holds holds;
    std::int64_t rewindAfter;
    std::int64_t sampleAfter;
};
PlannedRun plannedRun(const CheckPlan& plan, std::int64_t index);

// How far a check has come, for a progress line, read from another thread; and a request to
// stop, set from another thread.
struct CheckProgress {
    std::atomic<int> stage{0};  // 0 the runs, 1 the search, 2 the shrinking
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> stop{false};
};

// Plays the runs, searches from their states, shrinks the failures. The result is the same for
// any number of threads. A stop request in `progress` ends it at the next run, state or
// failure to shrink, with `stopped` set.
CheckResult runCheck(const CheckSetup& setup, const CheckPlan& plan,
                     CheckProgress* progress = nullptr);
