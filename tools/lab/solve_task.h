#pragma once

#include "common/exact_state.h"
#include "common/frame_state.h"
#include "common/goal.h"
#include "level.h"
#include "motion.h"
#include "solve/search.h"

#include <atomic>
#include <cstdint>
#include <functional>

// One search of "Solve from here", with copies of its own of what it searches, so that the lab
// may edit or replace its level meanwhile. The lab makes it from the frame shown; in the
// browser the search's worker makes it again from what the lab sent (web/lab_solve_worker.cpp).
struct SolveTask {
    Level level;
    MotionParams motion;    // the parameters the answer's frames play
    ExactState start{};     // the player's state at the frame searched from
    std::int64_t from = 0;  // that frame
    Goal goal;
    int maxFrames = 0;
};

// The exact state a search starts from at a frame of the lab's take.
ExactState searchStart(const FrameState& state, const Level& level, const MotionParams& motion);

// Runs the task's search, platform-solve's, on `threads` threads; `progress` and `stop` are as
// SearchSetup's.
SearchResult runSolveTask(const SolveTask& task, int threads,
                          std::function<void(const SearchProgress&)> progress,
                          const std::atomic<bool>* stop);
