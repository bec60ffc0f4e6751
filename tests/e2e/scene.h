#pragma once

// What the game's window shows: the waiting screen, and level one for a camera position.

#include "game_test.h"
#include "level_layout.h"
#include "sprite.h"

namespace e2e {

constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
constexpr std::uint32_t kDarkBlue = argb(0, 0, 100);
constexpr std::uint32_t kGreen = argb(0, 255, 0);
constexpr std::uint32_t kYellow = argb(255, 255, 0);
constexpr int kCameraMax = layout::kLevelWidth - kWindowWidth;  // pixels, the camera's limit
constexpr int kRestY =
    layout::kLeftGround.y - Sprite::kSize;  // pixels, the player's y on the ground
constexpr int kSpawnX = layout::kSpawnX;    // pixels
constexpr int kFirstPillarStop = layout::kLeftPillar.x - Sprite::kSize;  // pixels, flush against it

inline SDL_Rect onScreen(SDL_Rect world, int camera) {
    world.x -= camera;
    return world;
}

inline Expected waitingScreen() {
    return Expected(kWindowWidth, kWindowHeight, kDarkBlue);
}

// Level one without the player, seen with the camera at `camera`.
inline Expected levelScene(int camera, bool powerupShown = true) {
    Expected scene(kWindowWidth, kWindowHeight, kDarkBlue);
    for (const SDL_Rect& block : layout::kBlocks) {
        scene.fill(onScreen(block, camera), kGreen);
    }
    if (powerupShown) {
        scene.fill(onScreen(layout::kPowerup, camera), kYellow);
    }
    return scene;
}

// Level one with the player drawn at screen (x, y); the overlay frame on top when sprinting.
inline Expected levelWithPlayer(const Sprite& sprite, int camera, int x, int y,
                                bool overlay = false) {
    Expected scene = levelScene(camera);
    sprite.draw(scene, x, y, overlay);
    // Blocks are drawn after the player, so they cover it.
    for (const SDL_Rect& block : layout::kBlocks) {
        scene.fill(onScreen(block, camera), kGreen);
    }
    return scene;
}

// The sheet the game loads when started from its build folder.
inline std::filesystem::path gameSpriteSheet() {
    return buildDir() / "textures" / "player.png";
}

// A game test that knows what the game's screens look like.
class SceneGameTest : public GameTest {
  protected:
    static constexpr Millis kWaitingTimeout{10000};  // milliseconds for the waiting screen

    // Starts the game from `cwd` and waits until its window shows the waiting screen. Returns
    // the window, or 0 after a failure.
    Window startAtWaitingScreen(const std::filesystem::path& cwd) {
        startGame(cwd);
        if (HasFatalFailure()) {
            return 0;
        }
        const Window shown = waitForWindow();
        if (shown == 0) {
            return 0;
        }
        const Expected waiting = waitingScreen();
        const std::string wrong =
            waitForScreen("waiting-screen", kWaitingTimeout,
                          [&](const Picture& image) { return differences(image, waiting); });
        if (!wrong.empty()) {
            ADD_FAILURE() << "no waiting screen: " << wrong;
            return 0;
        }
        return shown;
    }
};

// A game test that also knows the game's own sprite sheet, to tell where the sprite is drawn.
class SpriteGameTest : public SceneGameTest {
  protected:
    void SetUp() override {
        SceneGameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(sprite.load(gameSpriteSheet(), &error)) << error;
    }

    Sprite sprite;
};

}  // namespace e2e
