// The level type: level one built from the game's table, and the frame over a level of one's
// own taking that level's width, spawn point and objects.
#include "level.h"
#include "camera.h"
#include "constants.h"
#include "core.h"
#include "keyboard.h"
#include "level_layout.h"
#include "player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kUnit = 40;  // pixels, the grid unit at the game's window width

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(OwnLevel, LevelOneIsTheTestsCopyOfTheLayoutInWorldPixels) {
    const Level level = buildLevelOne(kUnit);
    EXPECT_EQ(level.width(), layout::kLevelWidth);
    EXPECT_EQ(level.spawn().x, layout::kSpawnX);
    EXPECT_EQ(level.spawn().y, layout::kSpawnY);

    std::vector<Level::Object> expected;
    for (const SDL_Rect& block : layout::kBlocks) {
        expected.push_back({kSolidBlock, block});
    }
    expected.push_back({kPowerupKind, layout::kPowerup});
    ASSERT_EQ(level.objects().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(level.objects()[i].kind, expected[i].kind) << "object " << i;
        EXPECT_TRUE(sameRect(level.objects()[i].rect, expected[i].rect)) << "object " << i;
    }
}

TEST(OwnLevel, PlaysItsSpawnWidthAndObjects) {
    // One floor under a spawn point of its own, in a level twice level one's width.
    const SDL_Point spawn{1500, 340};
    const Level level({{kSolidBlock, SDL_Rect{1000, 400, 2000, 40}}}, 2880, spawn);
    Core core;
    core.unit = kUnit;
    std::FILE* sink = std::tmpfile();  // the sheet cannot become a texture without a renderer
    ASSERT_NE(sink, nullptr);
    Player player(&core.renderer, kSpriteSheet, sink);
    std::fclose(sink);
    Camera camera(level.width(), kScreenWidth);
    const support::KeyboardState none;

    core.levelFrame(level, player, camera, none.state);
    EXPECT_EQ(player.rect.x, spawn.x);
    EXPECT_EQ(player.rect.y, spawn.y);
    EXPECT_EQ(camera.posX, spawn.x - kScreenWidth / 2);

    // The fall from 340 to the floor's top at 360 stops on the floor, which level one lacks.
    for (int frame = 0; frame < 30; ++frame) {
        core.levelFrame(level, player, camera, none.state);
    }
    EXPECT_EQ(player.posY, 400 - 40);
    EXPECT_TRUE(player.onGround);

    // Far right, the camera stops at this level's last window, not level one's.
    player.posX = 2800;
    core.levelFrame(level, player, camera, none.state);
    core.levelFrame(level, player, camera, none.state);
    EXPECT_EQ(camera.posX, level.width() - kScreenWidth);
}

}  // namespace
