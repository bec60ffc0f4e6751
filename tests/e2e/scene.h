#pragma once

// What the game's window shows: the waiting screen, and level one for a camera position.

#include "harness.h"

namespace e2e {

constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
constexpr std::uint32_t kDarkBlue = rgb(0, 0, 100);
constexpr std::uint32_t kGreen = rgb(0, 255, 0);
constexpr std::uint32_t kYellow = rgb(255, 255, 0);
constexpr int kLevelWidth = 1440;              // pixels
constexpr int kCameraMax = kLevelWidth - 640;  // pixels, the camera's right-hand limit
constexpr Box kPowerupBox{520, 320, 20, 20};   // world pixels
constexpr int kRestY = 400;                    // pixels, the player's y on the ground
constexpr int kSpawnX = 100;                   // pixels
constexpr int kFirstPillarStop = 120;          // pixels, flush against the pillar at 160

// Level one's blocks in world pixels, in the order the game builds them.
constexpr Box kBlocks[] = {
    {320, 280, 80, 80}, {160, 360, 40, 80},  {240, 360, 40, 80},
    {0, 440, 640, 40},  {800, 440, 640, 40},
};

inline Expected waitingScreen() {
    return Expected(kWindowWidth, kWindowHeight, kDarkBlue);
}

// Level one without the player, seen with the camera at `camera`.
inline Expected levelScene(int camera, bool powerupShown = true) {
    Expected scene(kWindowWidth, kWindowHeight, kDarkBlue);
    for (const Box& block : kBlocks) {
        scene.fillRect(block.x - camera, block.y, block.w, block.h, kGreen);
    }
    if (powerupShown) {
        scene.fillRect(kPowerupBox.x - camera, kPowerupBox.y, kPowerupBox.w, kPowerupBox.h,
                       kYellow);
    }
    return scene;
}

// Level one with the player drawn at screen (x, y); the overlay frame on top when sprinting.
inline Expected levelWithPlayer(const Sprite& sprite, int camera, int x, int y,
                                bool overlay = false) {
    Expected scene = levelScene(camera);
    sprite.draw(scene, x, y, overlay);
    // Blocks are drawn after the player, so they cover it.
    for (const Box& block : kBlocks) {
        scene.fillRect(block.x - camera, block.y, block.w, block.h, kGreen);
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
                          [&](const Image& image) { return differences(image, waiting); });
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
