#include "player_fixture.h"

#include <cmath>
#include <cstdint>
#include <random>

constexpr int kCases = 50000;
constexpr std::uint32_t kSeed = 20240613;
constexpr int kSize = 40;               // pixels, the player's width and height
constexpr int kBlockReach = 98000;      // pixels, block corners lie within this of 0
constexpr int kLongestSide = 1000;      // pixels
constexpr int kLongMove = 300;          // pixels, the largest frame displacement drawn per axis
constexpr int kShortMove = 2;           // pixels, the displacements whose half-steps are 0 or 1
constexpr int kVelocityEighths = 2400;  // eighths of a pixel per second, the velocity range

namespace {

using playertest::PlayerTest;

using PlayerProperty = PlayerTest;

// An integer from lo to hi, taken from the raw 32-bit output so that every standard library
// draws the same cases (the standard distributions are implementation-defined).
int between(std::mt19937& rng, int lo, int hi) {
    const auto span = static_cast<std::uint32_t>(hi - lo) + 1u;
    return lo + static_cast<int>(static_cast<std::uint32_t>(rng()) % span);
}

// The player's 40 x 40 square shares a pixel with the block: SDL's own rectangle intersection.
bool intersects(int x, int y, SDL_Rect block) {
    const SDL_Rect square{x, y, kSize, kSize};
    return SDL_HasIntersection(&square, &block) == SDL_TRUE;
}

// The one overlap the push-back leaves alone by design: the player's rows cover all of the
// block's rows and share its top or its bottom edge.
bool coversTheBlocksRowsFromAnEdge(int y, SDL_Rect block) {
    const int top = block.y;
    const int bottom = block.y + block.h;
    return (y == top && y + kSize >= bottom) || (y + kSize == bottom && y <= top);
}

// An overlap that the solid block must resolve.
bool overlaps(int x, int y, SDL_Rect block) {
    return intersects(x, y, block) && !coversTheBlocksRowsFromAnEdge(y, block);
}

// A velocity after the call is the one before, 0, or a part of it with the same sign.
bool notGrown(float before, float after) {
    if (after == 0.0f) {
        return true;
    }
    return (after > 0.0f) == (before > 0.0f) && std::abs(after) <= std::abs(before);
}

TEST_F(PlayerProperty, SolidBlockLeavesNoOverlapAfterAnyMove) {
    std::mt19937 rng(kSeed);
    int overlappingAtEntry = 0;
    for (int i = 0; i < kCases; ++i) {
        SDL_Rect block;
        block.x = between(rng, -kBlockReach, kBlockReach);
        block.y = between(rng, -kBlockReach, kBlockReach);
        block.w = between(rng, 1, kLongestSide);
        block.h = between(rng, 1, kLongestSide);
        const int posX = between(rng, block.x - kSize - 60, block.x + block.w + 60);
        const int posY = between(rng, block.y - kSize - 60, block.y + block.h + 60);
        const int reach = between(rng, 0, 1) == 0 ? kShortMove : kLongMove;
        int moveX = 0;
        int moveY = 0;
        while (moveX == 0 && moveY == 0) {
            moveX = between(rng, -reach, reach);
            moveY = between(rng, -reach, reach);
        }
        const float velX =
            static_cast<float>(between(rng, -kVelocityEighths, kVelocityEighths)) / 8;
        const float velY =
            static_cast<float>(between(rng, -kVelocityEighths, kVelocityEighths)) / 8;
        const int timer = between(rng, 0, 400);

        player.prevX = posX - moveX;
        player.prevY = posY - moveY;
        player.posX = posX;
        player.posY = posY;
        player.velX = velX;
        player.velY = velY;
        player.powerTimer = timer;
        player.onGround = false;
        player.hitCeiling = false;
        const bool overlapped = overlaps(posX, posY, block);
        overlappingAtEntry += overlapped ? 1 : 0;

        const int result = player.check(block, kSolidBlock);

        const bool ok = result == timer && player.powerTimer == timer &&
                        !overlaps(player.posX, player.posY, block) &&
                        (overlapped || (player.posX == posX && player.posY == posY)) &&
                        notGrown(velX, player.velX) && notGrown(velY, player.velY);
        if (!ok) {
            ADD_FAILURE() << "case " << i << ": block (" << block.x << ", " << block.y << ", "
                          << block.w << ", " << block.h << "), from (" << posX - moveX << ", "
                          << posY - moveY << ") to (" << posX << ", " << posY << "), vel (" << velX
                          << ", " << velY << "), timer " << timer << " -> (" << player.posX << ", "
                          << player.posY << "), vel (" << player.velX << ", " << player.velY
                          << "), result " << result;
            break;
        }
    }
    // The cases are drawn around the block so that the push-back is exercised often.
    EXPECT_GT(overlappingAtEntry, kCases / 4);
}

}  // namespace
