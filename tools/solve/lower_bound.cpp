#include "solve/lower_bound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
// Positions have no bound of their own: the push-back steps the player back along its
// displacement until it leaves the block, and a move of one pixel on one axis can carry it
// along the other by the block's whole length in one frame (along a floor, up a wall), so no
// speed bounds how far a frame takes it on every level. Where position_bound.cpp has proven
// for the level how far a frame moves the player (from every state the search reaches), the
// distance to the goal's positions counts: posX changes by at most `across` a frame, and by at
// most `slowAcross` until the power-up is taken while the state is slow; the pickup ends a
// frame with the player's rectangle on the power-up's, so a script that takes it covers the
// way there slowly and the rest at most fast. posY falls by at most `up` and rises by at most
// `down` a frame.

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

constexpr int kNone = std::numeric_limits<int>::max();

// The positions a condition holds at, as intervals of posX and posY (kNone: no limit that
// way); false where it holds at none.
struct Span {
    long long low = -kNone;
    long long high = kNone;
};

bool positionSpans(const GoalCondition& condition, int width, int height, Span& x, Span& y) {
    static const int posX = goalFieldIndex("posX");
    static const int posY = goalFieldIndex("posY");
    const SDL_Rect& box = condition.box;
    // A switch, as the solver's estimate is: the spans are the bound's own reasoning, and with
    // no default a new kind fails the build here until its spans are worked out.
    switch (condition.kind) {
        case GoalCondition::Kind::kCompare: {
            if (condition.field != posX && condition.field != posY) {
                return true;
            }
            Span& span = condition.field == posX ? x : y;
            const double c = condition.number;
            switch (condition.op) {
                case GoalOp::kGreaterEqual:
                    span.low = static_cast<long long>(std::ceil(c));
                    break;
                case GoalOp::kGreater:
                    span.low = static_cast<long long>(std::floor(c)) + 1;
                    break;
                case GoalOp::kLessEqual:
                    span.high = static_cast<long long>(std::floor(c));
                    break;
                case GoalOp::kLess:
                    span.high = static_cast<long long>(std::ceil(c)) - 1;
                    break;
                case GoalOp::kEqual:
                    span.low = static_cast<long long>(std::ceil(c));
                    span.high = static_cast<long long>(std::floor(c));
                    break;
                case GoalOp::kNotEqual:
                    break;
            }
            return span.low <= span.high;
        }
        case GoalCondition::Kind::kTouch:
            x = Span{box.x - width, box.x + box.w};
            y = Span{box.y - height, box.y + box.h};
            return true;
        case GoalCondition::Kind::kStand:
            x = Span{box.x - width + 1, box.x + box.w - 1};
            y = Span{box.y - height, box.y - height};
            return x.low <= x.high;
        case GoalCondition::Kind::kInside:
            x = Span{box.x, static_cast<long long>(box.x) + box.w - width};
            y = Span{box.y, static_cast<long long>(box.y) + box.h - height};
            return x.low <= x.high && y.low <= y.high;
    }
    return true;
}

long long apart(long long at, const Span& span) {
    return at < span.low ? span.low - at : at > span.high ? at - span.high : 0;
}

int framesAt(long long distance, int perFrame) {
    return perFrame <= 0 ? (distance > 0 ? kUnreachable : 0)
                         : framesFor(static_cast<double>(distance), perFrame);
}

int positionFrames(const GoalCondition& condition, const ExactState& state,
                   const PositionBound& bound) {
    Span x;
    Span y;
    if (!positionSpans(condition, bound.width, bound.height, x, y)) {
        return kUnreachable;
    }
    const long long across = apart(state.posX, x);
    int frames = framesAt(across, bound.across);
    float velX;
    std::memcpy(&velX, &state.velXBits, sizeof velX);
    const bool slow = powerTimerOf(state) == 0 && std::fabs(velX) < bound.slowSpeed;
    if (across > 0 && slow && bound.powerupLast && bound.slowAcross < bound.across) {
        const SDL_Rect& p = bound.powerup;
        const Span zone{p.x - bound.width, static_cast<long long>(p.x) + p.w};
        const int there = std::max(1, framesAt(apart(state.posX, zone), bound.slowAcross));
        const long long rest = zone.high < x.low   ? x.low - zone.high
                               : zone.low > x.high ? zone.low - x.high
                                                   : 0;
        const long long via = static_cast<long long>(there) + framesAt(rest, bound.across);
        const long long slowly = std::min<long long>(framesAt(across, bound.slowAcross), via);
        frames = std::max(frames, static_cast<int>(std::min<long long>(slowly, kUnreachable)));
    }
    const int down = state.posY < y.low ? framesAt(y.low - state.posY, bound.down)
                                        : framesAt(apart(state.posY, y), bound.up);
    return std::max(frames, down);
}

}  // namespace

bool raisesTo(GoalOp op) {
    return op == GoalOp::kGreater || op == GoalOp::kGreaterEqual || op == GoalOp::kEqual;
}
bool lowersTo(GoalOp op) {
    return op == GoalOp::kLess || op == GoalOp::kLessEqual || op == GoalOp::kEqual;
}

int framesNeeded(const GoalCondition& condition, const ExactState& state,
                 const MotionParams& motion, const PositionBound* position) {
    if (position != nullptr && position->holds) {
        const int frames = positionFrames(condition, state, *position);
        if (frames != 0) {
            return frames;  // a position condition bounds nothing else
        }
    }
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

int framesNeeded(const Goal& goal, const ExactState& state, const MotionParams& motion,
                 const PositionBound* position) {
    int frames = 0;
    for (const GoalCondition& condition : goal.conditions) {
        frames = std::max(frames, framesNeeded(condition, state, motion, position));
    }
    return frames;
}
