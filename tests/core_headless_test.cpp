// The headless frame: with no renderer in the slot, Core::levelOneFrame runs every rule as a
// drawn frame does (events, camera, motion, resolution, the power-up's timer) and draws nothing.
#include "camera.h"
#include "constants.h"
#include "core.h"
#include "keyboard.h"
#include "level_layout.h"
#include "picture.h"
#include "player.h"
#include "player_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int kRandomFrames = 20000;       // frames of the seeded random run
constexpr std::uint32_t kSeed = 20261230;  // of the random run
constexpr int kShortestHold = 1;           // frames one random key state is held, at least
constexpr int kLongestHold = 40;           // and at most
constexpr int kFallenY = 2000;             // pixels: a player this far down fell into the gap
constexpr int kUndrawnFrames = 600;        // frames of the nothing-drawn test
constexpr Uint32 kSentinel = 0xFF123456;   // ARGB8888, painted before the headless frames
constexpr int kPowerupFrames = 360;        // frames the power-up lasts

// What the random run went through, so that the test knows it covered the level.
struct Coverage {
    bool tookPowerup = false;
    bool crossedGap = false;
    bool fellIntoGap = false;
    bool stoppedByPillar = false;

    void note(const Player& p) {
        tookPowerup = tookPowerup || p.powerTimer == kPowerupFrames;
        crossedGap = crossedGap || (p.onGround && p.posX >= layout::kRightGround.x);
        fellIntoGap = fellIntoGap || p.posY >= kFallenY;
        for (const SDL_Rect& pillar : {layout::kLeftPillar, layout::kRightPillar}) {
            const bool besideIt = p.posX + kPlayerSize == pillar.x || p.posX == pillar.x + pillar.w;
            const bool level = p.posY + kPlayerSize > pillar.y && p.posY < pillar.y + pillar.h;
            stoppedByPillar = stoppedByPillar || (besideIt && level && p.velX == 0.0f);
        }
    }
};

// A drawn and a headless level side by side: the same Core set-up, one with the software
// renderer in its slot, one with none.
class HeadlessFrame : public ::testing::Test {
  protected:
    Core drawn;
    Core headless;
    std::FILE* sink = nullptr;

    void SetUp() override {
        drawn.init();
        headless.unit = drawn.unit;
        sink = std::tmpfile();
        ASSERT_NE(sink, nullptr);
    }
    void TearDown() override {
        std::fclose(sink);
        drawn.close();
    }
};

// A long random mix of keys held for random stretches, mostly to the right so that the run
// gets over the pillars, through the power-up and across or into the gap; a player that fell
// into the gap starts afresh, in both runs alike. Every frame's state is the same to the bit.
TEST_F(HeadlessFrame, GivesTheDrawnFramesStateToTheBit) {
    const Player drawnStart(&drawn.renderer);
    ASSERT_NE(drawnStart.texture.texture, nullptr) << "textures/player.png not found";
    const Player headlessStart(&headless.renderer, kSpriteSheet, sink);
    Player drawnPlayer = drawnStart;
    Player headlessPlayer = headlessStart;
    const Camera startCamera(layout::kLevelWidth, kScreenWidth);
    Camera drawnCamera = startCamera;
    Camera headlessCamera = startCamera;

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> hold(kShortestHold, kLongestHold);
    std::uniform_int_distribution<int> percent(0, 99);
    support::KeyboardState keys;
    Coverage coverage;
    int held = 0;
    for (int frame = 1; frame <= kRandomFrames; ++frame) {
        if (held == 0) {
            held = hold(random);
            const bool left = percent(random) < 25;
            keys = support::KeyboardState(support::HeldKeys{
                left, !left && percent(random) < 85, percent(random) < 40, percent(random) < 50});
        }
        --held;
        const bool drawnQuit = drawn.levelOneFrame(drawnPlayer, drawnCamera, keys.state);
        const bool headlessQuit =
            headless.levelOneFrame(headlessPlayer, headlessCamera, keys.state);
        ASSERT_FALSE(drawnQuit || headlessQuit);
        ASSERT_EQ(stateOf(headlessPlayer, headlessCamera), stateOf(drawnPlayer, drawnCamera))
            << "frame " << frame;
        coverage.note(drawnPlayer);
        if (drawnPlayer.posY >= kFallenY) {
            drawnPlayer = drawnStart;
            headlessPlayer = headlessStart;
            drawnCamera = startCamera;
            headlessCamera = startCamera;
        }
    }
    EXPECT_TRUE(coverage.tookPowerup);
    EXPECT_TRUE(coverage.crossedGap);
    EXPECT_TRUE(coverage.fellIntoGap);
    EXPECT_TRUE(coverage.stoppedByPillar);
}

// A player loaded with a renderer, run with the slot emptied, as a tool that switches to
// headless frames does: the renderer's picture stays as it was painted, through sprinting,
// the power-up and the powered frames, whose sprite clips differ.
TEST_F(HeadlessFrame, DrawsNothingThroughARendererItOnceHad) {
    Player player(&drawn.renderer);
    ASSERT_NE(player.texture.texture, nullptr) << "textures/player.png not found";
    Camera camera(layout::kLevelWidth, kScreenWidth);
    SDL_Renderer* renderer = drawn.renderer;
    SDL_SetRenderDrawColor(renderer, 0x12, 0x34, 0x56, 0xFF);
    SDL_RenderClear(renderer);
    const support::Picture before = support::readPicture(renderer, kScreenWidth, kScreenHeight);
    ASSERT_EQ(before.at(0, 0), kSentinel);

    // Land, sprint-jump over the first pillar, sprint on and jump into the power-up, then run
    // on powered until it runs out.
    struct Stretch {
        int frames;
        const char* keys;
    };
    const Stretch run[] = {{60, ""}, {1, "RJS"}, {129, "RS"}, {1, "RJS"}, {kUndrawnFrames, "RS"}};
    drawn.renderer = nullptr;
    bool powered = false;
    for (const Stretch& stretch : run) {
        const support::KeyboardState keys(stretch.keys);
        for (int frame = 0; frame < stretch.frames; ++frame) {
            drawn.levelOneFrame(player, camera, keys.state);
            powered = powered || player.powerTimer > 0;
        }
    }
    drawn.renderer = renderer;
    EXPECT_TRUE(powered) << "the run should take the power-up";
    const support::Picture after = support::readPicture(renderer, kScreenWidth, kScreenHeight);
    EXPECT_TRUE(after.pixels == before.pixels) << "a headless frame drew into the renderer";
}

// The events are drained as in a drawn frame: a pending quit request ends the level after
// the frame, and nothing is left in the queue.
TEST_F(HeadlessFrame, DrainsTheEventsAndReportsAQuitRequest) {
    Player player(&headless.renderer, kSpriteSheet, sink);
    Camera camera(layout::kLevelWidth, kScreenWidth);
    const support::KeyboardState none;
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.type = SDL_KEYDOWN;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(headless.levelOneFrame(player, camera, none.state));
    EXPECT_EQ(SDL_PollEvent(nullptr), 0);
    EXPECT_FALSE(headless.levelOneFrame(player, camera, none.state));
}

}  // namespace
