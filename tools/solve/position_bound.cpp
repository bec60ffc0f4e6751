#include "position_bound.h"

#include "level.h"
#include "player.h"
#include "workers.h"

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

constexpr double kSlack = 1e-6;                     // each product's rounding, widened
constexpr std::uint64_t kMaxPlays = 2'000'000'000;  // frames the check may play
constexpr std::size_t kMaxFailed = 4096;            // frames leaving P that the check looks behind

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

struct Faces {
    bool top = false;       // on a top face, sharing a pixel across
    bool bottom = false;    // under a bottom face
    bool left = false;      // against a left face, sharing a pixel down
    bool right = false;     // against a right face
    bool embedded = false;  // its span down a block's, sharing a pixel across
    bool inside = false;    // overlapping a block, by the push-back's test
};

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
struct Velocities {
    double xLow, xHigh, yLow, yHigh;
    bool onGround, hitCeiling;
};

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

struct Steps {
    int left, right, up, down;  // the next frame's dx in [left, right], dy in [up, down]
};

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

// The displacements the motion step gives, in pixels (y down).
struct Ranges {
    int across;      // |dx| at most
    int slowAcross;  // |dx| at most from a slow state
    int up;          // -dy at most
    int down;        // dy at most, within the frames
};

struct Seen {
    int across = 0;
    int slowAcross = 0;
    int up = 0;
    int down = 0;
    int shift = 0;  // the collisions' own move, either way
    int shiftDown = 0;
};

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

class Check {
  public:
    Check(const Level& level, const Player& prototype, const Ranges& ranges)
        : level(level), prototype(prototype), ranges(ranges), blocks(blocksOf(level)) {
        for (const SDL_Rect& box : blocks) {
            areas.push_back(reach(box, prototype.width, prototype.height, ranges));
        }
    }

    std::uint64_t plays() const {
        std::uint64_t rows = 0;
        for (const SDL_Rect& area : areas) {
            rows += static_cast<std::uint64_t>(area.w) * static_cast<std::uint64_t>(area.h);
        }
        return rows * (2u * ranges.across + 1) * (ranges.up + ranges.down + 1);
    }

    void run(Workers& workers) {
        std::vector<std::pair<std::size_t, int>> rows;  // (block, y)
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (int y = areas[i].y; y < areas[i].y + areas[i].h; ++y) {
                rows.emplace_back(i, y);
            }
        }
        std::atomic<std::size_t> next{0};
        workers.run(
            [&](int) {
                Player player = prototype;
                Seen mine;
                while (true) {
                    const std::size_t row = next.fetch_add(1);
                    if (row >= rows.size()) {
                        break;
                    }
                    const SDL_Rect& area = areas[rows[row].first];
                    for (int x = area.x; x < area.x + area.w; ++x) {
                        if (ownedEarlier(rows[row].first, x, rows[row].second)) {
                            continue;
                        }
                        playFrom(player, x, rows[row].second, mine);
                    }
                }
                const std::lock_guard<std::mutex> lock(mutex);
                seen.across = std::max(seen.across, mine.across);
                seen.slowAcross = std::max(seen.slowAcross, mine.slowAcross);
                seen.up = std::max(seen.up, mine.up);
                seen.down = std::max(seen.down, mine.down);
                shift = std::max(shift, mine.shift);
                shiftDown = std::max(shiftDown, mine.shiftDown);
            },
            [] {}, std::chrono::milliseconds(1000));
    }

    struct Failed {
        int x, y, dx, dy, endX, endY;
        bool inside;
    };
    Seen seen;
    std::vector<Failed> failed;  // frames from P positions that end outside P
    bool tooMany = false;

  private:
    const Level& level;
    const Player& prototype;
    const Ranges& ranges;
    std::vector<SDL_Rect> blocks;
    std::vector<SDL_Rect> areas;
    std::mutex mutex;

    bool ownedEarlier(std::size_t block, int x, int y) const {
        for (std::size_t i = 0; i < block; ++i) {
            if (contains(areas[i], x, y)) {
                return true;
            }
        }
        return false;
    }

    bool touchesBlock(int x, int y) const {
        for (const SDL_Rect& box : blocks) {
            if (x <= box.x + box.w && x + prototype.width >= box.x && y <= box.y + box.h &&
                y + prototype.height >= box.y) {
                return true;
            }
        }
        return false;
    }

    // The collisions of a frame from (x, y) that moved the player by (dx, dy), played by the
    // game's own resolution against every object in the level's order.
    void resolve(Player& player, int x, int y, int dx, int dy, float velX, float velY) const {
        player.prevX = x;
        player.prevY = y;
        player.posX = x + dx;
        player.posY = y + dy;
        player.velX = velX;
        player.velY = velY;
        player.onGround = false;
        player.hitCeiling = false;
        player.powerTimer = 1;  // no pickup: it moves nothing
        for (const Level::Object& object : level.objects()) {
            player.check(object.rect, object.kind);
        }
    }

    void playFrom(Player& player, int x, int y, Seen& mine) {
        const Faces faces = facesAt(blocks, x, y, prototype.width, prototype.height);
        if (faces.inside) {
            return;  // not a P state
        }
        for (int dx = -ranges.across; dx <= ranges.across; ++dx) {
            for (int dy = -ranges.up; dy <= ranges.down; ++dy) {
                if (intoFace(faces, dx, dy) || !touchesBlock(x + dx, y + dy)) {
                    continue;  // ruled out, or nothing meets the player
                }
                for (const float velX : representatives(dx)) {
                    for (const float velY : representatives(-dy)) {
                        resolve(player, x, y, dx, dy, velX, velY);
                        note(player, x, y, dx, dy, velX, velY, mine);
                    }
                }
            }
        }
    }

  public:
    // The velocities a state must hold for its next frame to move it by (dx, dy): the step
    // changes velX by at most the acceleration and velY by gravity x step, unless it jumps.
    Velocities needed(int dx, int dy) const {
        const MotionParams& m = prototype.motion;
        const double dt = m.timeStep;
        const double change =
            std::max(m.topSpeed, m.poweredTopSpeed) * dt * m.accelFactor * (1.0 + kSlack) + 1e-3;
        const double fall = m.gravity * dt * (1.0 + kSlack) + 1e-3;
        Velocities v = giving(m, dx, dy);
        v.xLow = std::max(v.xLow - change, -speed);
        v.xHigh = std::min(v.xHigh + change, speed);
        v.yLow += fall - 2e-3;
        v.yHigh += fall;
        return v;
    }

    // Whether no P state reaches the failed frame's start holding velocities that give its
    // displacement: the frame before must have moved the player by what those velocities give
    // and ended at that start with them neither snapped nor trimmed (or, for a rise, on the
    // ground, whence a jump gives any). Looked for from every P position and displacement
    // the collisions can bring there.
    bool unreachable(const Failed& failedFrame,
                     const std::set<std::tuple<int, int, int, int>>& dropped) const {
        const Velocities v = needed(failedFrame.dx, failedFrame.dy);
        if (v.xLow < 1.0 && v.xHigh > -1.0) {
            return false;  // a trimmed or snapped velX could give it
        }
        const bool jumps = failedFrame.dy < 0;
        if (!jumps && v.yLow < 1.0 && v.yHigh > -1.0) {
            return false;
        }
        const MotionParams& m = prototype.motion;
        const double dt = m.timeStep;
        const double mult = std::max(1.0, static_cast<double>(m.sprintMultiplier));
        const auto across = [&](double velX, bool low) {
            const double scale = (velX < 0) == low ? mult : 1.0;
            return static_cast<int>(std::trunc(velX * dt * scale)) + (low ? -1 : 1);
        };
        const auto down = [&](double velY) {
            return -static_cast<int>(std::trunc(velY * dt + m.roundingBias));
        };
        const float velX = static_cast<float>((v.xLow + v.xHigh) / 2);
        const float velY = static_cast<float>((v.yLow + v.yHigh) / 2);
        const int upmost = jumps ? -ranges.up : std::max(-ranges.up, down(v.yHigh) - 1);
        const int downmost = jumps ? ranges.down : std::min(ranges.down, down(v.yLow) + 1);
        Player player = prototype;
        for (int dx = std::max(-ranges.across, across(v.xLow, true));
             dx <= std::min(ranges.across, across(v.xHigh, false)); ++dx) {
            for (int dy = upmost; dy <= downmost; ++dy) {
                for (int y = failedFrame.y - dy - shiftDown; y <= failedFrame.y - dy + shiftDown;
                     ++y) {
                    for (int x = failedFrame.x - dx - shift; x <= failedFrame.x - dx + shift; ++x) {
                        const Faces faces =
                            facesAt(blocks, x, y, prototype.width, prototype.height);
                        if (faces.inside || intoFace(faces, dx, dy) ||
                            dropped.count({x, y, dx, dy}) != 0) {
                            continue;  // not a P state, or one already shown not reached
                        }
                        for (const float rep :
                             jumps ? representatives(-dy) : std::vector<float>{velY}) {
                            resolve(player, x, y, dx, dy, velX, rep);
                            const bool kept = player.velY == rep;
                            if (player.posX == failedFrame.x && player.posY == failedFrame.y &&
                                player.velX == velX &&
                                (jumps ? (player.onGround && !player.hitCeiling) || (dy < 0 && kept)
                                       : kept)) {
                                return false;
                            }
                        }
                    }
                }
            }
        }
        return true;
    }

    double speed = 0;   // |velX| at most, within the search's frames
    int shift = 0;      // the most a frame's collisions moved the player across
    int shiftDown = 0;  // and down or up

  private:
    // Velocities of each sign a displacement allows (positive: right, up), none below 1 in
    // size, so that a face the frame's contact tests missed shows.
    static std::vector<float> representatives(int moved) {
        if (moved > 0) {
            return {30.5f};
        }
        if (moved < 0) {
            return {-30.5f};
        }
        return {30.5f, -30.5f};
    }

    void note(const Player& player, int x, int y, int dx, int dy, float velX, float velY,
              Seen& mine) {
        const MotionParams& m = prototype.motion;
        Velocities end = giving(m, dx, dy);
        // Each representative stands for the velocities of its sign that give the displacement.
        (velX < 0 ? end.xHigh : end.xLow) =
            velX < 0 ? std::min(end.xHigh, 0.0) : std::max(end.xLow, 0.0);
        (velY < 0 ? end.yHigh : end.yLow) =
            velY < 0 ? std::min(end.yHigh, 0.0) : std::max(end.yLow, 0.0);
        if (player.velX != velX) {  // snapped to 0 or trimmed to its fraction
            end.xLow = -1.0;
            end.xHigh = 1.0;
        }
        if (player.velY != velY) {
            end.yLow = 0.0;
            end.yHigh = 1.0;
        }
        end.onGround = player.onGround;
        end.hitCeiling = player.hitCeiling;
        const Faces faces =
            facesAt(blocks, player.posX, player.posY, prototype.width, prototype.height);
        mine.shift = std::max(mine.shift, std::abs(player.posX - x - dx));
        mine.shiftDown = std::max(mine.shiftDown, std::abs(player.posY - y - dy));
        if (!outsideP(faces, nextSteps(m, end))) {
            const int across = std::abs(player.posX - x);
            mine.across = std::max(mine.across, across);
            if (std::abs(dx) <= ranges.slowAcross) {
                mine.slowAcross = std::max(mine.slowAcross, across);
            }
            mine.up = std::max(mine.up, y - player.posY);
            mine.down = std::max(mine.down, player.posY - y);
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        if (failed.size() >= kMaxFailed) {
            tooMany = true;
            return;
        }
        failed.push_back(Failed{x, y, dx, dy, player.posX, player.posY, faces.inside});
    }
};

}  // namespace

PositionBound provePositionBound(const Level& level, const Player& prototype,
                                 const ExactState& start, int frames, Workers& workers) {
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
    check.run(workers);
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
