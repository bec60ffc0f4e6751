#include "solve/position_invariant.h"

#include "level.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace position_invariant {

int floorUp(double value) {
    return static_cast<int>(std::floor(value + kSlack * (std::fabs(value) + 1.0)));
}

bool acrossOverlaps(int x, int width, const SDL_Rect& box) {
    return x < box.x + box.w && x + width > box.x;
}
bool downOverlaps(int y, int height, const SDL_Rect& box) {
    return y < box.y + box.h && y + height > box.y;
}
// The push-back's test down: a span covering the block's and sharing an edge is no overlap.
bool downOverlapsStrict(int y, int height, const SDL_Rect& box) {
    const int top = box.y;
    const int bottom = box.y + box.h;
    return (top < y && y < bottom) || (top < y + height && y + height < bottom) ||
           (y < top && y + height > bottom);
}

Faces facesAt(const std::vector<SDL_Rect>& blocks, int x, int y, int width, int height) {
    Faces faces;
    for (const SDL_Rect& box : blocks) {
        if (acrossOverlaps(x, width, box)) {
            faces.top = faces.top || y + height == box.y;
            faces.bottom = faces.bottom || y == box.y + box.h;
            faces.embedded = faces.embedded || (y == box.y && y + height == box.y + box.h);
            faces.inside = faces.inside || downOverlapsStrict(y, height, box);
        }
        if (downOverlaps(y, height, box)) {
            faces.left = faces.left || x + width == box.x;
            faces.right = faces.right || x == box.x + box.w;
        }
    }
    return faces;
}

// Whether P rules the displacement out from a position with these faces: the pixel into a
// face it touches, or up or down where it is embedded.
bool intoFace(const Faces& faces, int dx, int dy) {
    return ((faces.top || faces.embedded) && dy == 1) ||
           ((faces.bottom || faces.embedded) && dy == -1) || (faces.left && dx == 1) ||
           (faces.right && dx == -1);
}

// What a state's velocities are known to lie in, from the displacement its frame took.

// The velocities that give a displacement dx across (with either multiplier) and dy down.
Velocities giving(const MotionParams& m, int dx, int dy) {
    const double dt = m.timeStep;
    const double mult = std::max(1.0, static_cast<double>(m.sprintMultiplier));
    Velocities v{};
    if (dx > 0) {
        v.xLow = dx / (dt * mult);
        v.xHigh = (dx + 1) / dt;
    } else if (dx < 0) {
        v.xLow = (dx - 1) / dt;
        v.xHigh = dx / (dt * mult);
    } else {
        v.xLow = -1.0 / dt;
        v.xHigh = 1.0 / dt;
    }
    // dy = -trunc(velY x dt + bias).
    const double rise = -dy;
    const double low = rise > 0 ? rise : rise - 1;
    const double high = rise < 0 ? rise : rise + 1;
    v.yLow = (low - m.roundingBias) / dt;
    v.yHigh = (high - m.roundingBias) / dt;
    return v;
}

// The next frame's displacements from those velocities: velX changes by at most the
// acceleration, velY by gravity x step, or is set to a jump speed first where the state is on
// the ground under no ceiling; each displacement grows with its velocity.
Steps nextSteps(const MotionParams& m, const Velocities& v) {
    const double dt = m.timeStep;
    const double mult = std::max(1.0, static_cast<double>(m.sprintMultiplier));
    const double change = std::max(m.topSpeed, m.poweredTopSpeed) * dt * m.accelFactor;
    const double fall = m.gravity * dt;
    const double wide = kSlack * (std::fabs(v.xLow) + std::fabs(v.xHigh) + change + 1.0) + 1e-3;
    const double xLow = v.xLow - change - wide;
    const double xHigh = v.xHigh + change + wide;
    double yLow = v.yLow - fall;
    double yHigh = v.yHigh - fall;
    if (v.onGround && !v.hitCeiling) {
        yLow = std::min({yLow, m.jumpSpeed - fall, m.poweredJumpSpeed - fall});
        yHigh = std::max({yHigh, m.jumpSpeed - fall, m.poweredJumpSpeed - fall});
    }
    const double wideY = kSlack * (std::fabs(yLow) + std::fabs(yHigh) + fall + 1.0) + 1e-3;
    yLow -= wideY;
    yHigh += wideY;
    return Steps{static_cast<int>(std::trunc(xLow * dt * (xLow < 0 ? mult : 1.0))),
                 static_cast<int>(std::trunc(xHigh * dt * (xHigh > 0 ? mult : 1.0))),
                 -static_cast<int>(std::trunc(yHigh * dt + m.roundingBias)),
                 -static_cast<int>(std::trunc(yLow * dt + m.roundingBias))};
}

// Whether a state with these faces and next displacements lies outside P.
bool outsideP(const Faces& faces, const Steps& steps) {
    const auto can = [](int low, int high, int step) { return low <= step && step <= high; };
    return faces.inside || ((faces.top || faces.embedded) && can(steps.up, steps.down, 1)) ||
           ((faces.bottom || faces.embedded) && can(steps.up, steps.down, -1)) ||
           (faces.left && can(steps.left, steps.right, 1)) ||
           (faces.right && can(steps.left, steps.right, -1));
}

// velX: at most max(|start|, the larger top speed + 1) in size (the step accelerates only
// below the top speed and clamps above it after; the collisions trim towards 0). velY: at
// most max(start, the jump speeds, 0) before gravity's step, and at least the lowest of
// those less gravity x step per frame. The displacements are those times the step (and the
// sprint multiplier across), truncated; up and down with the rounding bias.
bool motionRanges(const MotionParams& m, const ExactState& start, int frames, Ranges& ranges) {
    if (!(m.timeStep > 0.0f) || !(m.sprintMultiplier > 0.0f) || m.gravity < 0 ||
        m.accelFactor < 0 || m.roundingBias < 0.0) {
        return false;
    }
    float velX;
    float velY;
    std::memcpy(&velX, &start.velXBits, sizeof velX);
    std::memcpy(&velY, &start.velYBits, sizeof velY);
    const double dt = m.timeStep;
    const double mult = std::max(1.0, static_cast<double>(m.sprintMultiplier));
    const double top = std::max(m.topSpeed, m.poweredTopSpeed);
    const double fall = m.gravity * dt;
    const double highest =
        std::max({static_cast<double>(velY), 0.0, static_cast<double>(m.jumpSpeed),
                  static_cast<double>(m.poweredJumpSpeed)});
    const double lowest =
        std::min({static_cast<double>(velY), 0.0, static_cast<double>(m.jumpSpeed),
                  static_cast<double>(m.poweredJumpSpeed)}) -
        (frames + 1.0) * fall * (1.0 + kSlack);
    ranges.across = floorUp(std::max(std::fabs(static_cast<double>(velX)), top + 1.0) * dt * mult);
    ranges.slowAcross = floorUp((m.topSpeed + 1.0) * dt * mult);
    ranges.up = std::max(0, floorUp((highest - fall) * dt + m.roundingBias));
    ranges.down = std::max(0, 1 - static_cast<int>(std::trunc(lowest * dt + m.roundingBias)));
    return true;
}

std::vector<SDL_Rect> blocksOf(const Level& level) {
    std::vector<SDL_Rect> blocks;
    for (const Level::Object& object : level.objects()) {
        if (object.kind == kSolidBlock) {
            blocks.push_back(object.rect);
        }
    }
    return blocks;
}

// The start positions from which a frame may meet block i: its rectangle widened by the player
// and the motion's reach, less those of the blocks before it.
SDL_Rect reach(const SDL_Rect& box, int width, int height, const Ranges& r) {
    return SDL_Rect{box.x - width - r.across - 1, box.y - height - r.down - 1,
                    box.w + width + 2 * r.across + 2, box.h + height + r.up + r.down + 2};
}

bool contains(const SDL_Rect& area, int x, int y) {
    return x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
}

}  // namespace position_invariant
