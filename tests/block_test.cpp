#include "block.h"

#include "level_fixture.h"

#include <gtest/gtest.h>

namespace {

using level::kGreen;
using level::Picture;
using level::samePicture;

class BlockTest : public level::LevelTest {
  protected:
    // A player that moved from (fromX, fromY) to (x, y) in this frame, without contacts.
    void placePlayer(int fromX, int fromY, int x, int y, float velX, float velY) {
        player->prevX = fromX;
        player->prevY = fromY;
        player->posX = x;
        player->posY = y;
        player->velX = velX;
        player->velY = velY;
        player->onGround = false;
        player->hitCeiling = false;
    }

    void clear() { render::clearTo(core.renderer, level::kBackground); }

    Picture present() {
        SDL_RenderPresent(core.renderer);
        return capture();
    }
};

TEST_F(BlockTest, RecordsItsRectangleAndKind) {
    placePlayer(0, 0, 0, 0, 0.0f, 0.0f);
    const Block block(320, 280, 80, 80, &core.renderer, &*player, 100);
    EXPECT_EQ(block.rect.x, 320);
    EXPECT_EQ(block.rect.y, 280);
    EXPECT_EQ(block.rect.w, 80);
    EXPECT_EQ(block.rect.h, 80);
    EXPECT_EQ(block.type, 1);
    EXPECT_EQ(block.renderer, &core.renderer);
}

TEST_F(BlockTest, DrawsAtTheScreenRectangleAndResolvesAgainstTheWorldOne) {
    // Falling from y 234 to 245 onto the block's top at 280: one push-back pass of 5 pixels
    // gives 240, flush. Against the screen rectangle (220..300) x 330 would touch nothing.
    placePlayer(330, 234, 330, 245, 0.0f, -300.0f);
    clear();
    const Block block(320, 280, 80, 80, &core.renderer, &*player, 100);
    Picture expected;
    expected.fill(SDL_Rect{220, 280, 80, 80}, kGreen);
    EXPECT_TRUE(samePicture(present(), expected));
    EXPECT_EQ(player->posX, 330);
    EXPECT_EQ(player->posY, 240);
    EXPECT_TRUE(player->onGround);
    EXPECT_EQ(player->velY, 0.0f);
}

TEST_F(BlockTest, ScreenRectangleIsNotClamped) {
    struct Case {
        SDL_Rect block;
        int cameraX;
        SDL_Rect visible;  // the part inside the window
    };
    const Case cases[] = {
        {{100, 200, 80, 40}, 150, {0, 200, 30, 40}},    // screen x −50
        {{0, 440, 640, 40}, 800, {0, 0, 0, 0}},         // wholly left of the window
        {{800, 440, 640, 40}, 800, {0, 440, 640, 40}},  // the right ground at the level's end
        {{600, 100, 80, 40}, 0, {600, 100, 40, 40}},    // past the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "block x " << c.block.x << ", camera " << c.cameraX);
        placePlayer(2000, -500, 2000, -500, 0.0f, 0.0f);
        clear();
        const Block block(c.block.x, c.block.y, c.block.w, c.block.h, &core.renderer, &*player,
                          c.cameraX);
        Picture expected;
        expected.fill(c.visible, kGreen);
        EXPECT_TRUE(samePicture(present(), expected));
    }
}

TEST_F(BlockTest, IsDrawnWhereverThePlayerIs) {
    struct Case {
        const char* where;
        int fromX, fromY, x, y;  // world pixels
        int endX, endY;          // where the resolution leaves the player
        bool onGround;
    };
    // Block (160, 360, 40, 80), the left pillar.
    const Case cases[] = {
        {"far away", 2000, -500, 2000, -500, 2000, -500, false},
        {"standing on it", 170, 320, 170, 320, 170, 320, true},
        // Not moved this frame: nothing to step back along, so the overlap stays.
        {"inside it", 170, 380, 170, 380, 170, 380, false},
        // Walked in from the left by 4 pixels: one pass of 2 gives 119, then the snap to 120.
        {"walking into it", 117, 400, 121, 400, 120, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        placePlayer(c.fromX, c.fromY, c.x, c.y, 200.0f, -12.8f);
        clear();
        const Block block(160, 360, 40, 80, &core.renderer, &*player, 0);
        Picture expected;
        expected.fill(SDL_Rect{160, 360, 40, 80}, kGreen);
        EXPECT_TRUE(samePicture(present(), expected));
        EXPECT_EQ(player->posX, c.endX);
        EXPECT_EQ(player->posY, c.endY);
        EXPECT_EQ(player->onGround, c.onGround);
    }
}

TEST_F(BlockTest, FarAwayPlayerIsLeftAsItWas) {
    placePlayer(1990, -510, 2000, -500, 0x1.99999ap+3f, -0x1.99999ap+3f);
    player->hitCeiling = true;
    clear();
    const Block block(160, 360, 40, 80, &core.renderer, &*player, 0);
    EXPECT_EQ(player->posX, 2000);
    EXPECT_EQ(player->posY, -500);
    EXPECT_EQ(player->velX, 0x1.99999ap+3f);
    EXPECT_EQ(player->velY, -0x1.99999ap+3f);
    EXPECT_FALSE(player->onGround);
    EXPECT_TRUE(player->hitCeiling);
    EXPECT_EQ(player->powerTimer, 0);
}

TEST_F(BlockTest, EmptyRectangleIsStillResolved) {
    // The rectangle goes to SDL unchanged, and what SDL fills for it is SDL's affair (its
    // software renderer fills one pixel), so only the resolution is checked here.
    // A 0 × 0 block at (110, 110) lies strictly inside the player's span on both axes, which
    // the straddling case counts as overlap: the push-back steps (−2, −2) from (100, 100)
    // until the player's far edges reach 110, at (70, 70), with no contact.
    placePlayer(95, 95, 100, 100, 0.0f, 0.0f);
    const Block block(110, 110, 0, 0, &core.renderer, &*player, 0);
    EXPECT_EQ(player->posX, 70);
    EXPECT_EQ(player->posY, 70);
    EXPECT_FALSE(player->onGround);
    EXPECT_FALSE(player->hitCeiling);
}

}  // namespace
