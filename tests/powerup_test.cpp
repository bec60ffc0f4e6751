#include "powerup.h"

#include "level_fixture.h"

#include <gtest/gtest.h>

namespace {

using level::kYellow;
using level::Picture;
using level::samePicture;

class PowerupTest : public level::LevelTest {
  protected:
    // A player at rest at (x, y) this frame, without contacts.
    void placePlayer(int x, int y, int powerTimer) {
        player->prevX = x;
        player->prevY = y;
        player->posX = x;
        player->posY = y;
        player->velX = 0x1.99999ap+3f;
        player->velY = -0x1.99999ap+3f;
        player->onGround = false;
        player->hitCeiling = false;
        player->powerTimer = powerTimer;
    }

    // Builds the power-up on a cleared window and returns what was drawn.
    Picture build(int x, int y, int cameraX) {
        render::clearTo(core.renderer, level::kBackground);
        const Powerup powerup(x, y, &core.renderer, &*player, cameraX);
        EXPECT_EQ(powerup.rect.x, x);
        EXPECT_EQ(powerup.rect.y, y);
        EXPECT_EQ(powerup.rect.w, 20);
        EXPECT_EQ(powerup.rect.h, 20);
        EXPECT_EQ(powerup.type, 2);
        EXPECT_EQ(powerup.renderer, &core.renderer);
        SDL_RenderPresent(core.renderer);
        return capture();
    }

    // The power-up never moves the player or changes its velocities and flags.
    void expectPlayerUnmoved(int x, int y) {
        EXPECT_EQ(player->posX, x);
        EXPECT_EQ(player->posY, y);
        EXPECT_EQ(player->velX, 0x1.99999ap+3f);
        EXPECT_EQ(player->velY, -0x1.99999ap+3f);
        EXPECT_FALSE(player->onGround);
        EXPECT_FALSE(player->hitCeiling);
    }
};

TEST_F(PowerupTest, IsPickedUpOnlyWhenItSharesAPixelWithThePlayer) {
    struct Case {
        const char* where;
        int x, y;  // the player's top-left corner, world pixels
        bool takes;
    };
    // The power-up at (520, 320) covers x 520..539 and y 320..339.
    const Case cases[] = {
        {"straddling it, bottoms equal", 510, 300, true},
        {"overlapping its bottom-right pixel", 539, 339, true},
        {"overlapping its top-left pixel", 481, 281, true},
        {"bottom on its top", 500, 280, false},
        {"left edge on its right edge", 540, 300, false},
        {"right edge on its left edge", 480, 300, false},
        {"top on its bottom", 510, 340, false},
        {"far away", 100, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        placePlayer(c.x, c.y, 0);
        const Picture drawn = build(520, 320, 0);
        Picture expected;
        if (!c.takes) {
            expected.fill(SDL_Rect{520, 320, 20, 20}, kYellow);
        }
        EXPECT_TRUE(samePicture(drawn, expected));
        EXPECT_EQ(player->powerTimer, c.takes ? 360 : 0);
        expectPlayerUnmoved(c.x, c.y);
    }
}

TEST_F(PowerupTest, IsNeitherTestedNorDrawnWhileTheTimerRuns) {
    for (const int timer : {1, 200, 359, 360}) {
        for (const int x : {510, 100}) {
            SCOPED_TRACE(::testing::Message() << "timer " << timer << ", player x " << x);
            placePlayer(x, 300, timer);
            EXPECT_TRUE(samePicture(build(520, 320, 0), Picture()));
            EXPECT_EQ(player->powerTimer, timer);
            expectPlayerUnmoved(x, 300);
        }
    }
}

TEST_F(PowerupTest, IsDrawnShiftedByTheCameraAndUnclamped) {
    struct Case {
        int cameraX;
        SDL_Rect visible;
    };
    const Case cases[] = {
        {0, {520, 320, 20, 20}},    {300, {220, 320, 20, 20}},
        {530, {0, 320, 10, 20}},  // screen x −10
        {800, {0, 0, 0, 0}},      // screen x −280
        {-110, {630, 320, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraX);
        placePlayer(100, 400, 0);
        Picture expected;
        expected.fill(c.visible, kYellow);
        EXPECT_TRUE(samePicture(build(520, 320, c.cameraX), expected));
        EXPECT_EQ(player->powerTimer, 0);
    }
}

TEST_F(PowerupTest, IsResolvedAgainstItsWorldRectangle) {
    // With the camera at 300 the power-up is drawn at 220; a player at 220 does not take it.
    placePlayer(210, 310, 0);
    Picture expected;
    expected.fill(SDL_Rect{220, 320, 20, 20}, kYellow);
    EXPECT_TRUE(samePicture(build(520, 320, 300), expected));
    EXPECT_EQ(player->powerTimer, 0);

    placePlayer(510, 310, 0);
    EXPECT_TRUE(samePicture(build(520, 320, 300), Picture()));
    EXPECT_EQ(player->powerTimer, 360);
}

}  // namespace
