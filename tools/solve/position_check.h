#pragma once

// The position bound's exhaustive check of one frame from every position near a block, for
// position_bound.cpp: the frames that leave the invariant, and the moves seen in those that do
// not.

#include "level.h"
#include "player.h"
#include "solve/position_invariant.h"
#include "solve/workers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

namespace position_invariant {

constexpr std::size_t kMaxFailed = 4096;  // frames leaving P that the check looks behind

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

    // Ends early, with `stopped` set, once `stop` is.
    void run(Workers& workers, const std::atomic<bool>* stop) {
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
                    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                        stopped = true;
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
    std::atomic<bool> stopped{false};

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

}  // namespace position_invariant
