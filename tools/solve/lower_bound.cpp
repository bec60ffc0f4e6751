#include "lower_bound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Why each bound holds, from the frame's rules:
//
// velX. The motion step changes velX by at most the acceleration a = top speed x time step x
// accelFactor (the larger of the two top speeds, as the power-up may start), or clamps it to
// the top speed after such a change, or slows it towards 0, or sets it to 0 from (-1, 1); the
// collisions only set it to 0 or trim it to its fraction, towards 0 again. So one frame raises
// velX to at most max(velX + a, 0) (0 when it was below), and k frames to max(velX, 0) + k a:
// reaching v needs at least (v - max(velX, 0)) / a frames; lowering it likewise.
//
// velY. A frame sets velY to a jump speed or keeps it, then takes gravity g x time step off
// (g >= 0), and the collisions only set it to 0 or trim it towards 0. So k frames lower it to
// no less than min(velY, jump speeds, 0) - k g dt, and never raise it above
// max(velY, jump speeds, 0).
//
// powerTimer. It falls by exactly one a frame, and rises only from 0, to powerupFrames, when
// the power-up is taken. So reaching t below the timer takes the difference in frames, and a
// timer above both the current one and powerupFrames is never reached.
//
// Positions have no bound here: the push-back steps the player back along its displacement
// until it leaves the block, and a move of one pixel on one axis can carry it along the other
// by the block's whole length in one frame (along a floor, up a wall), so no speed bounds how
// far a frame takes it.

namespace {

float floatOf(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A float stored after a sum is off the exact sum by at most half its last place, less than
// this part of the largest value involved; every frame's change is widened by it.
constexpr double kStoreSlack = 1e-6;

// Frames to cover `distance` at most `perFrame` a frame, rounded up.
int framesFor(double distance, double perFrame) {
    if (distance <= 0.0) {
        return 0;
    }
    const double frames = std::ceil(distance / perFrame);
    return frames >= kUnreachable ? kUnreachable : static_cast<int>(frames);
}

int velXFrames(const GoalCondition& condition, float velX, const MotionParams& motion) {
    const double top = std::max(motion.topSpeed, motion.poweredTopSpeed);
    const double change =
        top * std::fabs(static_cast<double>(motion.timeStep)) * std::abs(motion.accelFactor);
    const double v = velX;
    const double c = condition.number;
    const double perFrame = change + kStoreSlack * (top + std::fabs(v) + std::fabs(c) + 1.0);
    if (raisesTo(condition.op) && c > std::max(v, 0.0)) {
        return framesFor(c - std::max(v, 0.0), perFrame);
    }
    if (lowersTo(condition.op) && c < std::min(v, 0.0)) {
        return framesFor(std::min(v, 0.0) - c, perFrame);
    }
    return 0;
}

int velYFrames(const GoalCondition& condition, float velY, const MotionParams& motion) {
    if (motion.gravity < 0 || motion.timeStep < 0.0f) {
        return 0;
    }
    const double fall = static_cast<double>(motion.gravity) * motion.timeStep;
    const double v = velY;
    const double c = condition.number;
    const double lowest = std::min({v, 0.0, static_cast<double>(motion.jumpSpeed),
                                    static_cast<double>(motion.poweredJumpSpeed)});
    const double highest = std::max({v, 0.0, static_cast<double>(motion.jumpSpeed),
                                     static_cast<double>(motion.poweredJumpSpeed)});
    if (lowersTo(condition.op) && c < lowest) {
        const double perFrame =
            fall + kStoreSlack * (std::fabs(lowest) + std::fabs(c) + fall + 1.0);
        return framesFor(lowest - c, perFrame);
    }
    if (raisesTo(condition.op) && c > highest) {
        return kUnreachable;
    }
    return 0;
}

int timerFrames(const GoalCondition& condition, std::int32_t timer, const MotionParams& motion) {
    const double c = condition.number;
    // The timer is a whole number: the highest that satisfies a lowering test, the lowest a
    // raising one.
    if (lowersTo(condition.op)) {
        const double highest = condition.op == GoalOp::kLess ? std::ceil(c) - 1 : std::floor(c);
        if (highest < 0) {
            return kUnreachable;
        }
        if (timer > highest) {
            return static_cast<int>(std::min<double>(timer - highest, kUnreachable));
        }
    }
    if (raisesTo(condition.op)) {
        const double lowest = condition.op == GoalOp::kGreater ? std::floor(c) + 1 : std::ceil(c);
        if (lowest > std::max(timer, motion.powerupFrames)) {
            return kUnreachable;
        }
    }
    return 0;
}

}  // namespace

bool raisesTo(GoalOp op) {
    return op == GoalOp::kGreater || op == GoalOp::kGreaterEqual || op == GoalOp::kEqual;
}
bool lowersTo(GoalOp op) {
    return op == GoalOp::kLess || op == GoalOp::kLessEqual || op == GoalOp::kEqual;
}

int framesNeeded(const GoalCondition& condition, const ExactState& state,
                 const MotionParams& motion) {
    if (condition.kind != GoalCondition::Kind::kCompare) {
        return 0;
    }
    static const int velX = goalFieldIndex("velX");
    static const int velY = goalFieldIndex("velY");
    static const int powerTimer = goalFieldIndex("powerTimer");
    if (condition.field == velX) {
        return velXFrames(condition, floatOf(state.velXBits), motion);
    }
    if (condition.field == velY) {
        return velYFrames(condition, floatOf(state.velYBits), motion);
    }
    if (condition.field == powerTimer) {
        return timerFrames(condition, powerTimerOf(state), motion);
    }
    return 0;
}

int framesNeeded(const Goal& goal, const ExactState& state, const MotionParams& motion) {
    int frames = 0;
    for (const GoalCondition& condition : goal.conditions) {
        frames = std::max(frames, framesNeeded(condition, state, motion));
    }
    return frames;
}
