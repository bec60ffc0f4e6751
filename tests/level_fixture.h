#pragma once

// Shared set-up for the level's in-process tests: a started Core on the dummy video driver,
// one player and one camera, a keyboard array to drive the frame with, and the window's
// pixels read back and compared with a picture painted by the test.

#include "camera.h"
#include "core.h"
#include "keyboard.h"
#include "level_layout.h"
#include "player.h"
#include "render_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace level {

using render::kWindowHeight;
using render::kWindowWidth;
using render::samePicture;

constexpr int kSheetFrame = 40;  // pixels, one sprite frame's width and height

// Colours as SDL_PIXELFORMAT_ARGB8888 values.
constexpr Uint32 kBackground = 0xFF000064;    // dark blue (0, 0, 100)
constexpr Uint32 kGreen = 0xFF00FF00;         // blocks
constexpr Uint32 kYellow = 0xFFFFFF00;        // the power-up
constexpr Uint32 kSheetNormal = 0xFFFF0000;   // test sheet: the normal frame, opaque red
constexpr Uint32 kSheetPowered = 0xFFFF00FF;  // test sheet: the powered frame, opaque magenta
constexpr Uint32 kSheetClear = 0x00000000;    // test sheet: the overlay frame, fully transparent

using layout::kBlocks;
using layout::kPowerup;

inline SDL_Rect shifted(SDL_Rect rect, int cameraX) {
    rect.x -= cameraX;
    return rect;
}

// A picture of the window, cleared to the level's background unless told otherwise.
class Picture : public support::Picture {
  public:
    explicit Picture(Uint32 background = kBackground)
        : support::Picture(kWindowWidth, kWindowHeight, background) {}
    explicit Picture(support::Picture picture) : support::Picture(std::move(picture)) {}
};

// Keys of the motion step.
using Keys = support::HeldKeys;
constexpr Keys kNoKeys{};
constexpr Keys kRight{false, true, false, false};
constexpr Keys kJump{false, false, true, false};
constexpr Keys kLeft{true, false, false, false};
constexpr Keys kRightJump{false, true, true, false};

class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core.init();
        ASSERT_NE(core.renderer, nullptr);
        ASSERT_EQ(core.unit, 40);
        player.emplace(&core.renderer);
        camera.emplace(layout::kLevelWidth, core.screenWidth);
    }

    void TearDown() override {
        player.reset();
        core.close();
    }

    // Runs one frame of level one with the given keys held; returns the quit request.
    bool frame(Keys held = kNoKeys) {
        keys = support::KeyboardState(held);
        return core.levelOneFrame(*player, *camera, keys.state);
    }

    void frames(int count, Keys held = kNoKeys) {
        for (int i = 0; i < count; ++i) {
            frame(held);
        }
    }

    // The spawn fall ends with the player resting on the left ground at (100, 400) at the
    // end of frame 59 (worked out in the landing scenario of core_level_test.cpp).
    void landFromSpawn() { frames(59); }

    // Puts a player that stands on the ground somewhere else on the same ground, at rest.
    void standAt(int x) {
        player->posX = x;
        player->posY = 400;
        player->velX = 0.0f;
        player->velY = 0.0f;
        player->onGround = true;
    }

    Picture capture() { return Picture(render::readWindow(core.renderer)); }

    // Replaces the sprite sheet with one whose frames are plain colours: normal red, overlay
    // fully transparent, powered magenta, so that the sprite's place and clip show in pixels.
    void useTestSheet() {
        support::Picture sheet(3 * kSheetFrame, kSheetFrame, kSheetClear);
        sheet.fill(SDL_Rect{0, 0, kSheetFrame, kSheetFrame}, kSheetNormal);
        sheet.fill(SDL_Rect{2 * kSheetFrame, 0, kSheetFrame, kSheetFrame}, kSheetPowered);
        const render::TempFolder folder("level-test-sheet");
        ASSERT_FALSE(folder.path.empty());
        const std::string path = folder.file("sheet.png").string();
        ASSERT_TRUE(support::savePng(sheet, path));
        player->texture.loadTexture(path);
        ASSERT_NE(player->texture.texture, nullptr);
    }

    // What a frame draws with the test sheet: background, the sprite at `spriteX`, `spriteY`
    // in the given colour, the five blocks shifted by `cameraX`, and the power-up if shown.
    static Picture levelPicture(int cameraX, int spriteX, int spriteY, Uint32 sprite,
                                bool powerupShown) {
        Picture picture;
        picture.fill(SDL_Rect{spriteX, spriteY, kSheetFrame, kSheetFrame}, sprite);
        for (const SDL_Rect& block : kBlocks) {
            picture.fill(shifted(block, cameraX), kGreen);
        }
        if (powerupShown) {
            picture.fill(shifted(kPowerup, cameraX), kYellow);
        }
        return picture;
    }

    Core core;
    std::optional<Player> player;
    std::optional<Camera> camera;
    support::KeyboardState keys;
};

}  // namespace level
