// Levels read from their Tiled maps, played through the game's frame: every frame against the
// model's table for the same map and keys, and the seam that merging a tile floor removes.
#include "camera.h"
#include "common/failure.h"
#include "common/key_state.h"
#include "common/level_file.h"
#include "common/script.h"
#include "core.h"
#include "headless_core.h"
#include "level.h"
#include "player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

// One frame of a model table: the state after it.
struct LevelFileFrame {
    int frame;
    int posX;
    int posY;
    float velX;
    float velY;
    bool onGround;
    int cameraX;
};

#include "level_file_runs.inc"

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Line {
    int count;
    unsigned keys;  // kKeyLeft, ...
};

// Plays the map's script headless and checks every frame against the table.
template <std::size_t N>
void expectRun(const char* map, std::initializer_list<Line> script,
               const LevelFileFrame (&table)[N]) {
    SCOPED_TRACE(map);
    Failure failure;
    const std::optional<Level> level = readLevelFile(std::string(LEVELS_DIR "/") + map, failure);
    ASSERT_TRUE(level.has_value()) << failure.message;
    commontest::HeadlessCore headless;
    Camera camera(level->width(), headless.core.screenWidth);
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    std::size_t row = 0;
    for (const Line& line : script) {
        holdKeys(keys, line.keys);
        for (int i = 0; i < line.count; ++i, ++row) {
            ASSERT_LT(row, N);
            headless.core.levelFrame(*level, *headless.player, camera, keys);
            const Player& p = *headless.player;
            const LevelFileFrame& want = table[row];
            ASSERT_EQ(p.posX, want.posX) << "frame " << want.frame;
            ASSERT_EQ(p.posY, want.posY) << "frame " << want.frame;
            ASSERT_EQ(bitsOf(p.velX), bitsOf(want.velX)) << "frame " << want.frame;
            ASSERT_EQ(bitsOf(p.velY), bitsOf(want.velY)) << "frame " << want.frame;
            ASSERT_EQ(p.onGround, want.onGround) << "frame " << want.frame;
            ASSERT_EQ(camera.posX, want.cameraX) << "frame " << want.frame;
        }
    }
    EXPECT_EQ(row, N);
}

TEST(LevelPlay, TileFloorWithSeamsAsTheModelPlaysIt) {
    expectRun("tile-floor.tmj", {{50, kKeyLeft}}, kSeamLanding);
    expectRun("tile-floor-merged.tmj", {{50, kKeyLeft}}, kSeamLandingMerged);
}

// Landing while running left just where two floor tiles meet (frame 36, from (82, 396) to
// (79, 402)): the left tile, resolved first, steps the player back by half its move, to
// (80, 399), beside that tile and a pixel above the floor, where no snap closes the gap; the
// next tile then finds it not touching. The merged floor pushes it back onto its top at once.
TEST(LevelPlay, MergingTheFloorRemovesTheSeamsCatch) {
    constexpr std::size_t kLanding = 35;  // frame 36
    EXPECT_EQ(kSeamLanding[kLanding].posY, 399);
    EXPECT_FALSE(kSeamLanding[kLanding].onGround);
    EXPECT_EQ(kSeamLandingMerged[kLanding].posY, 400);
    EXPECT_TRUE(kSeamLandingMerged[kLanding].onGround);
    for (std::size_t i = 0; i < kLanding; ++i) {
        EXPECT_EQ(kSeamLanding[i].posX, kSeamLandingMerged[i].posX) << "frame " << i + 1;
        EXPECT_EQ(kSeamLanding[i].posY, kSeamLandingMerged[i].posY) << "frame " << i + 1;
    }
    // A frame late on the ground, the run stays two pixels behind.
    EXPECT_EQ(kSeamLanding[49].posX, kSeamLandingMerged[49].posX + 2);
}

TEST(LevelPlay, NarrowShaftAndOnePixelLedgeAsTheModelPlaysThem) {
    expectRun("narrow-shaft.tmj", {{60, 0}, {30, kKeyRight}}, kShaftDrop);
    expectRun("ledge.tmj", {{60, 0}, {100, kKeyRight}, {1, kKeyRight | kKeyJump}, {60, kKeyRight}},
              kLedgeRun);
}

}  // namespace
