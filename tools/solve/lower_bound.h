#pragma once

#include "common/exact_state.h"
#include "common/goal.h"
#include "motion.h"
#include "solve/position_bound.h"

constexpr int kUnreachable = 1 << 30;  // frames: the goal cannot hold after any number

// A lower bound on the frames a state still needs before a frame ends with the goal holding:
// never more than the truth, so that the search may drop a state whose frames so far plus
// this bound exceed its bound on frames. 0 where no sound bound is known.
// With `position`, a bound proven on the level (holds set), the goal's position counts too.
int framesNeeded(const Goal& goal, const ExactState& state, const MotionParams& motion,
                 const PositionBound* position = nullptr);
int framesNeeded(const GoalCondition& condition, const ExactState& state,
                 const MotionParams& motion, const PositionBound* position = nullptr);

// Whether a comparison holds only above some value (> >= ==), or only below one (< <= ==).
bool raisesTo(GoalOp op);
bool lowersTo(GoalOp op);
