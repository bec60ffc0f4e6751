#pragma once

// What the lab's page hands its search worker besides the level's map and the goal's text: the
// bytes of this struct, which the lab's module and the worker's, built from the same sources,
// lay out alike (web/lab_solve_job.cpp, web/lab_solve_worker.cpp).

#include "common/exact_state.h"
#include "motion.h"

#include <type_traits>

struct SolveStart {
    ExactState state;
    MotionParams motion;
};
static_assert(std::is_trivially_copyable<SolveStart>::value, "passed as its bytes");
