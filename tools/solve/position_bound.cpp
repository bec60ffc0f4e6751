#include "solve/position_bound.h"

#include "solve/position_check.h"
#include "solve/position_invariant.h"

#include "level.h"
#include "player.h"
#include "solve/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

// Why the bounds hold.
//
// The push-back steps the player back along the frame's displacement, half of it a pass, until
// the block no longer overlaps. From a start outside every block the working position is back
// within a pixel of the start after two passes, so it goes on only where the start touches a
// face and the odd pixel left steps into it; and it goes on far only where that half-step
// across the face is 0 and the other is not: a frame that moves one pixel into a face (down
// onto a top face, up into a bottom one, across into a side) and two or more along it, which
// carries the player along the block to its far edge. A player embedded in a block exactly as
// tall as it (its span down the block's, which the push-back's strict test counts as no
// overlap) is carried so by a pixel up or down.
//
// So the invariant P of a state at the end of a frame: the player overlaps no block as the
// push-back tests overlap (across edges included, down edges excluded), and its velocities
// cannot move it by that one pixel into any face it touches (nor a pixel up or down where it
// is embedded) in the next frame. The velocities are known to lie in the ranges that give the
// displacement the frame just took, unless a snap set one to 0 or a trim to its fraction; the
// next frame changes velX by at most the acceleration and velY by gravity x step or a jump.
//
// The motion step alone moves the player by a displacement within ranges that hold for every
// state within the search's frames of its start (motionRanges says why). The position at the
// end of a frame follows from the start and that displacement alone: the push-back, the snaps
// and the write-back read positions only, and velocities only through the signs the trims
// test. So the check plays every displacement of those ranges, less the pixel into a face P
// rules out, from every P position whose moved rectangle can touch a block, with the game's
// own resolution against each object in the level's order and velocities of each sign the
// displacement allows, and checks that the end is a P state; from any other P position the
// frame meets no block and moves the player by its displacement, into no contact. The start
// is checked to be a P state. Then every state the search reaches is one, and each frame moves
// posX and posY by no more than the largest change the check saw, or the motion's range.
//
// A frame that leaves P does not end the proof if no P state can start it: its start's velX
// must give its displacement, so the frame before moved the player by at least what that velX
// gives and ended there with velX neither snapped nor trimmed; with no such frame from a P
// state, P less those states is kept by every frame. (The floating block's corner beside the
// right pillar on level one is such a case.)
//
// The power-up. A state with a power-up timer of 0 and |velX| below the top speed + 1 stays so
// until a pickup: the motion step accelerates only below the top speed, clamps after, and
// slows towards 0, and the collisions only set velX to 0 or trim it. Its frames move posX by
// at most `slowAcross`. A pickup needs the player's rectangle on the power-up's, where the
// frame ends when the power-up is the level's last object.

namespace {

using position_invariant::blocksOf;
using position_invariant::Check;
using position_invariant::facesAt;
using position_invariant::kMaxFailed;
using position_invariant::motionRanges;
using position_invariant::nextSteps;
using position_invariant::outsideP;
using position_invariant::Ranges;
using position_invariant::Velocities;

constexpr std::uint64_t kMaxPlays = 2'000'000'000;  // frames the check may play

}  // namespace

PositionBound provePositionBound(const Level& level, const Player& prototype,
                                 const ExactState& start, int frames, Workers& workers,
                                 const std::atomic<bool>* stop) {
    PositionBound bound;
    bound.width = prototype.width;
    bound.height = prototype.height;
    Ranges ranges{};
    if (!motionRanges(prototype.motion, start, frames, ranges)) {
        bound.failure = "the movement parameters are outside what the check covers";
        return bound;
    }
    if (!hasInvariant(level, prototype, start)) {
        bound.failure = "the start overlaps a block or may step a pixel into a face";
        return bound;
    }
    Check check(level, prototype, ranges);
    float velX0;
    std::memcpy(&velX0, &start.velXBits, sizeof velX0);
    check.speed =
        std::max(std::fabs(static_cast<double>(velX0)),
                 std::max(prototype.motion.topSpeed, prototype.motion.poweredTopSpeed) + 1.0);
    if (check.plays() > kMaxPlays) {
        bound.failure = "the check would play " + std::to_string(check.plays()) + " frames";
        return bound;
    }
    check.run(workers, stop);
    if (check.stopped) {
        bound.failure = "stopped before the check ended";
        return bound;
    }
    std::sort(check.failed.begin(), check.failed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.y, a.x, a.dx, a.dy) < std::tie(b.y, b.x, b.dx, b.dy);
    });
    const auto said = [&](const Check::Failed& frame) {
        return "from (" + std::to_string(frame.x) + ", " + std::to_string(frame.y) + ") moving (" +
               std::to_string(frame.dx) + ", " + std::to_string(frame.dy) + ") a frame ends at (" +
               std::to_string(frame.endX) + ", " + std::to_string(frame.endY) + ")" +
               (frame.inside ? " inside a block" : " where a pixel into a face would carry it");
    };
    if (check.tooMany) {
        bound.failure = said(check.failed.front()) + ", and more than " +
                        std::to_string(kMaxFailed) + " frames leave the invariant";
        return bound;
    }
    // The frames leaving P must all start from states no other frame reaches: then none of
    // them is ever played (the first one played would have been reached from outside them).
    std::set<std::tuple<int, int, int, int>> dropped;
    for (const auto& frame : check.failed) {
        dropped.insert({frame.x, frame.y, frame.dx, frame.dy});
    }
    float startVelX;
    std::memcpy(&startVelX, &start.velXBits, sizeof startVelX);
    for (const auto& frame : check.failed) {
        const Velocities v = check.needed(frame.dx, frame.dy);
        const bool fromStart = frame.x == start.posX && frame.y == start.posY &&
                               startVelX >= v.xLow && startVelX <= v.xHigh;
        if (fromStart || !check.unreachable(frame, dropped)) {
            bound.failure = said(frame);
            return bound;
        }
    }
    bound.unreachable = static_cast<int>(check.failed.size());
    bound.holds = true;
    bound.across = std::max(ranges.across, check.seen.across);
    bound.slowAcross = std::max(ranges.slowAcross, check.seen.slowAcross);
    bound.up = std::max(ranges.up, check.seen.up);
    bound.down = std::max(ranges.down, check.seen.down);
    bound.slowSpeed = static_cast<float>(prototype.motion.topSpeed + 1);
    const std::vector<Level::Object>& objects = level.objects();
    const auto powerups = std::count_if(objects.begin(), objects.end(), [](const auto& object) {
        return object.kind == kPowerupKind;
    });
    bound.powerupLast = powerups == 1 && objects.back().kind == kPowerupKind;
    if (bound.powerupLast) {
        bound.powerup = objects.back().rect;
    }
    return bound;
}

bool hasInvariant(const Level& level, const Player& prototype, const ExactState& state) {
    float velX;
    float velY;
    std::memcpy(&velX, &state.velXBits, sizeof velX);
    std::memcpy(&velY, &state.velYBits, sizeof velY);
    const Velocities exact{velX,
                           velX,
                           velY,
                           velY,
                           (state.timerFlags & kStateOnGround) != 0,
                           (state.timerFlags & kStateHitCeiling) != 0};
    return !outsideP(
        facesAt(blocksOf(level), state.posX, state.posY, prototype.width, prototype.height),
        nextSteps(prototype.motion, exact));
}
