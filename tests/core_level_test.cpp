// Level one driven frame by frame through Core::levelOneFrame. The expected positions and
// velocities were worked out from the game's rules with a separate model of the motion step,
// the collision resolution and the camera (Python, each float rounded to 32 bits where it is
// stored), checked first against the rules' own tables: 21 pixels over 16 steps of running,
// a jump's top 152 pixels up at step 36 held to step 46, the first pixel of a fall at step 8.
#include "block.h"
#include "level_fixture.h"
#include "powerup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using layout::kLeftGround;
using layout::kLeftPillar;
using layout::kRightPillar;
using level::kBlocks;
using level::Keys;
using level::kJump;
using level::kLeft;
using level::kNoKeys;
using level::kRight;
using level::kRightJump;
using level::kSheetNormal;
using level::kSheetPowered;
using level::samePicture;

constexpr int kRandomFrames = 100000;   // frames of the randomised run
constexpr unsigned kRandomSeed = 4242;  // fixed, so that a failure can be replayed
constexpr int kOutOfLevel = 1000;       // pixels: below this y a fallen player is put back

class LevelFrame : public level::LevelTest {};

bool sharesAPixel(const Player& player, const SDL_Rect& box) {
    return player.posX < box.x + box.w && player.posX + 40 > box.x && player.posY < box.y + box.h &&
           player.posY + 40 > box.y;
}

// ---- Rendering -----------------------------------------------------------------------------

TEST_F(LevelFrame, FirstFrameDrawsTheLevelAndTheSpriteAtTheSpawnPoint) {
    useTestSheet();
    EXPECT_FALSE(frame());
    EXPECT_EQ(camera->getPosX(), 0);
    EXPECT_EQ(player->getRectangle().x, 100);
    EXPECT_EQ(player->getRectangle().y, 100);
    // Background, sprite at (100, 100), the five blocks at their own places, the power-up.
    const level::Picture drawn = capture();
    EXPECT_TRUE(samePicture(drawn, levelPicture(0, 100, 100, kSheetNormal, true)));
    EXPECT_EQ(drawn.at(0, 0), level::kBackground);
    EXPECT_EQ(drawn.at(100, 100), kSheetNormal);
    EXPECT_EQ(drawn.at(139, 139), kSheetNormal);
    EXPECT_EQ(drawn.at(140, 139), level::kBackground);
    EXPECT_EQ(drawn.at(160, 360), level::kGreen);
    EXPECT_EQ(drawn.at(159, 360), level::kBackground);
    EXPECT_EQ(drawn.at(530, 330), level::kYellow);
    EXPECT_EQ(drawn.at(639, 479), level::kGreen);
}

TEST_F(LevelFrame, AtTheRightLimitTheRightGroundFillsTheBottomRow) {
    useTestSheet();
    frame();
    standAt(1300);
    frame();
    EXPECT_EQ(camera->getPosX(), 800);
    frame();
    EXPECT_EQ(camera->getPosX(), 800);
    // The camera held still, so the sprite is drawn in place: 1300 − 800.
    const level::Picture drawn = capture();
    EXPECT_TRUE(samePicture(drawn, levelPicture(800, 500, 400, kSheetNormal, true)));
    for (int x = 0; x < level::kWindowWidth; ++x) {
        ASSERT_EQ(drawn.at(x, 479), level::kGreen) << "x " << x;
        ASSERT_EQ(drawn.at(x, 440), level::kGreen) << "x " << x;
    }
}

TEST_F(LevelFrame, SpriteUsesThePreviousCameraAndTheBlocksTheCurrentOne) {
    useTestSheet();
    frame();
    standAt(490);
    player->velX = 200.0f;
    // Frame 2: the camera jumps from 0 to 490 − 320 = 170; the sprite still uses 0.
    frame(kRight);
    EXPECT_EQ(camera->getPosX(), 170);
    EXPECT_TRUE(samePicture(capture(), levelPicture(170, 490, 400, kSheetNormal, true)));
    // Frame 3: at 200 pixels per second the player moved 3 pixels, so the rectangle is at 493
    // and the camera at 173; the sprite is drawn 3 pixels right of the middle, at 493 − 170.
    frame(kRight);
    EXPECT_EQ(camera->getPosX(), 173);
    EXPECT_TRUE(samePicture(capture(), levelPicture(173, 323, 400, kSheetNormal, true)));
}

TEST_F(LevelFrame, PowerupIsHiddenWhileTheTimerRunsAndShownAfter) {
    // A standing jump under the power-up at x 510: jump frame 9 moves the player from y 343
    // to 337, into the power-up (y 320 to 340). The camera follows x 510 at 190, so from
    // jump frame 2 on the sprite is drawn at screen x 320 and the power-up at 330.
    landFromSpawn();
    standAt(510);
    useTestSheet();
    struct Shot {
        int frame;  // jump frame, 1 being the take-off
        int spriteY;
        Uint32 sprite;
        bool powerupShown;
    };
    const Shot shots[] = {
        {8, 349, kSheetNormal, true},     // the last frame before the pickup
        {9, 343, kSheetNormal, false},    // picked up: hidden in the same frame
        {10, 337, kSheetPowered, false},  // timer 359
        {83, 400, kSheetPowered, false},  // landed, timer 286
        {368, 400, kSheetPowered, false},
        {369, 400, kSheetPowered, true},  // the timer reached 0 in this frame's step
        {370, 400, kSheetNormal, true},
    };
    int jumpFrame = 0;
    for (const Shot& shot : shots) {
        while (jumpFrame < shot.frame) {
            ++jumpFrame;
            frame(jumpFrame == 1 ? kJump : kNoKeys);
        }
        SCOPED_TRACE(::testing::Message() << "jump frame " << jumpFrame);
        ASSERT_EQ(camera->getPosX(), 190);
        EXPECT_TRUE(samePicture(
            capture(), levelPicture(190, 320, shot.spriteY, shot.sprite, shot.powerupShown)));
    }
}

// ---- Scenarios -----------------------------------------------------------------------------

TEST_F(LevelFrame, FromTheSpawnPointThePlayerFallsAndRestsOnTheGround) {
    struct Step {
        int frame;
        int posY;
        float velY;
        bool onGround;
    };
    // velY falls by 12.8 a frame; the first pixel down comes in frame 8. Frame 59 moves from
    // 394 to 405 and one push-back pass of 5 puts the player flush on the ground at 400.
    const Step steps[] = {
        {1, 100, -0x1.99999ap+3f, false},
        {7, 100, -0x1.666668p+6f, false},
        {8, 101, -0x1.99999cp+6f, false},
        {40, 230, -0x1.fffff2p+8f, false},
        {58, 394, -0x1.733326p+9f, false},
        {59, 400, 0.0f, true},
        {60, 400, 0.0f, true},
        {200, 400, 0.0f, true},
    };
    int done = 0;
    for (const Step& step : steps) {
        while (done < step.frame) {
            ++done;
            ASSERT_FALSE(frame());
            ASSERT_EQ(camera->getPosX(), 0);
            ASSERT_EQ(player->posX, 100);
            ASSERT_EQ(player->onGround, done >= 59) << "frame " << done;
        }
        SCOPED_TRACE(::testing::Message() << "frame " << step.frame);
        EXPECT_EQ(player->posY, step.posY);
        EXPECT_EQ(player->velY, step.velY);
        EXPECT_EQ(player->onGround, step.onGround);
        EXPECT_FALSE(player->hitCeiling);
        EXPECT_EQ(player->velX, 0.0f);
    }
}

TEST_F(LevelFrame, WalkingRightStopsFlushAgainstTheFirstPillar) {
    landFromSpawn();
    // The free run from x 100, then the pillar's left face at 160: frame 16 would reach 121;
    // one push-back pass of (121 − 118) / 2 = 1 leaves it at 120, and the side contact trims
    // velX 200 to its fraction, 0.
    const int expectedX[] = {100, 100, 100, 100, 101, 102, 103, 104,
                             105, 107, 109, 111, 113, 115, 118, 120};
    for (int i = 0; i < 16; ++i) {
        frame(kRight);
        ASSERT_EQ(player->posX, expectedX[i]) << "frame " << i + 1;
        ASSERT_EQ(player->posY, 400) << "frame " << i + 1;
        ASSERT_TRUE(player->onGround) << "frame " << i + 1;
    }
    EXPECT_EQ(player->velX, 0.0f);
    // Pressing on: each frame adds 12.8, moves 0.2 pixels (none) and is trimmed again.
    frame(kRight);
    EXPECT_EQ(player->velX, 0x1.9999ap-1f);
    frame(kRight);
    EXPECT_EQ(player->velX, 0x1.33334p-1f);
    for (int i = 0; i < 200; ++i) {
        frame(kRight);
        ASSERT_EQ(player->posX, 120);
        ASSERT_EQ(player->posY, 400);
        ASSERT_LT(player->velX, 1.0f);
        ASSERT_GE(player->velX, 0.0f);
    }
}

TEST_F(LevelFrame, StandingJumpRises152Pixels) {
    landFromSpawn();
    const int firstRise[] = {392, 384, 377, 370, 363, 356, 349, 343};
    int highest = 400;
    int firstAtTop = 0;
    int framesAtTop = 0;
    int landing = 0;
    for (int f = 1; f <= 200 && landing == 0; ++f) {
        frame(f == 1 ? kJump : kNoKeys);
        if (f <= 8) {
            ASSERT_EQ(player->posY, firstRise[f - 1]) << "frame " << f;
        }
        if (player->posY < highest) {
            highest = player->posY;
            firstAtTop = f;
        }
        framesAtTop += player->posY == 248 ? 1 : 0;
        if (player->onGround) {
            landing = f;
        }
    }
    EXPECT_EQ(highest, 248);
    EXPECT_EQ(firstAtTop, 36);
    EXPECT_EQ(framesAtTop, 11);
    // The descent mirrors the rise and ends flush on the ground.
    EXPECT_EQ(landing, 82);
    EXPECT_EQ(player->posY, 400);
    EXPECT_EQ(player->velY, 0.0f);
}

TEST_F(LevelFrame, PickingUpThePowerupStartsTheTimer) {
    landFromSpawn();
    standAt(510);
    frame(kJump);
    for (int f = 2; f <= 8; ++f) {
        frame();
        ASSERT_EQ(player->powerTimer, 0) << "frame " << f;
    }
    EXPECT_EQ(player->posY, 343);
    frame();
    EXPECT_EQ(player->posY, 337);
    EXPECT_EQ(player->powerTimer, 360);
    // Counted down once per frame from the next frame on, and never restarted while it runs,
    // though the player stays in the power-up for a few more frames.
    for (int f = 10; f <= 369; ++f) {
        frame();
        ASSERT_EQ(player->powerTimer, 369 - f) << "frame " << f;
    }
    EXPECT_EQ(player->posY, 400);
    frame();
    EXPECT_EQ(player->powerTimer, 0);
}

TEST_F(LevelFrame, PoweredJumpClearsThePillarsAndLandsOnTheFloatingBlock) {
    // A plain jump tops out 152 pixels up, short of the block's top at 280 for a player on
    // the ground; the power-up's jump reaches it. From x 40, right held for 70 frames, then
    // released to slow down above the block.
    landFromSpawn();
    standAt(40);
    player->powerTimer = 360;
    for (int f = 1; f <= 96; ++f) {
        frame(f == 1 ? kRightJump : (f <= 70 ? kRight : kNoKeys));
        ASSERT_FALSE(sharesAPixel(*player, kLeftPillar)) << "frame " << f;
        ASSERT_FALSE(sharesAPixel(*player, kRightPillar)) << "frame " << f;
        ASSERT_FALSE(player->onGround) << "frame " << f;
        ASSERT_FALSE(player->hitCeiling) << "frame " << f;
    }
    EXPECT_EQ(player->posX, 305);
    EXPECT_EQ(player->posY, 238);
    frame();
    EXPECT_EQ(player->posX, 305);
    EXPECT_EQ(player->posY, 240);
    EXPECT_TRUE(player->onGround);
    EXPECT_EQ(player->velY, 0.0f);
    EXPECT_EQ(player->velX, 0.0f);
    EXPECT_EQ(player->powerTimer, 263);
    frames(10);
    EXPECT_EQ(player->posY, 240);
    EXPECT_TRUE(player->onGround);
}

TEST_F(LevelFrame, WalkingOffTheLeftGroundFallsIntoTheGap) {
    landFromSpawn();
    standAt(600);
    for (int f = 1; f <= 100; ++f) {
        frame(kRight);
        // Frame 22 ends at 639, the last x on the strip; frame 23 steps off at 642.
        ASSERT_EQ(player->onGround, f <= 22) << "frame " << f;
        if (f == 23) {
            EXPECT_EQ(player->posX, 642);
            EXPECT_EQ(player->posY, 400);
        }
        if (f == 30) {
            EXPECT_EQ(player->posY, 401);  // the eighth step of the fall
        }
        if (f == 55) {
            // Below the window and still left of x 760, where it would meet the right strip.
            EXPECT_EQ(player->posX, 738);
            EXPECT_EQ(player->posY, 484);
        }
    }
    EXPECT_EQ(player->posX, 873);
    EXPECT_EQ(player->posY, 955);
    EXPECT_EQ(player->velX, 200.0f);
    EXPECT_EQ(player->velY, -0x1.f3331ep+9f);
    EXPECT_EQ(camera->getPosX(), 550);
}

TEST_F(LevelFrame, CameraStaysAtZeroOnTheLeft) {
    landFromSpawn();
    for (int f = 1; f <= 200; ++f) {
        frame(kLeft);
        ASSERT_EQ(camera->getPosX(), 0) << "frame " << f;
    }
    // Walked off the level's left end and fell.
    EXPECT_EQ(player->posX, -473);
    EXPECT_EQ(player->posY, 2424);
}

TEST_F(LevelFrame, CameraFollowsThePlayerUpTo800) {
    frame();
    standAt(1000);
    struct Step {
        int frame;
        int rectX;
        int cameraX;
    };
    // From rest at 1000 the run reaches 1021 in frame 16, then 3 pixels a frame.
    const Step steps[] = {{1, 1000, 680},   {16, 1018, 698},  {17, 1021, 701},
                          {49, 1117, 797},  {50, 1120, 800},  {51, 1123, 800},
                          {156, 1438, 800}, {157, 1441, 800}, {300, 1870, 800}};
    int done = 0;
    for (const Step& step : steps) {
        while (done < step.frame) {
            ++done;
            frame(kRight);
            ASSERT_GE(camera->getPosX(), 680);
            ASSERT_LE(camera->getPosX(), 800);
        }
        EXPECT_EQ(player->getRectangle().x, step.rectX) << "frame " << step.frame;
        EXPECT_EQ(camera->getPosX(), step.cameraX) << "frame " << step.frame;
    }
    // Off the level's right end since frame 156, falling.
    EXPECT_FALSE(player->onGround);
    EXPECT_EQ(player->posY, 2424);
}

TEST_F(LevelFrame, ThePillarIsResolvedBeforeTheGround) {
    // Running into the pillar and jumping in the same frame: the motion takes the player from
    // (119, 400) to (122, 392). The pillar is built second; its push-back moves it by
    // (−1, +4) twice, to (120, 400), flush on its left face, which undoes the take-off too. The
    // ground, built fourth, finds the player on its top face and stops the jump (velY 0).
    landFromSpawn();
    standAt(62);
    frames(28, kRight);
    ASSERT_EQ(player->posX, 119);
    ASSERT_EQ(player->velX, 200.0f);
    ASSERT_TRUE(player->onGround);

    // The same frame with the ground resolved before the pillar, on a copy of the player.
    Player groundFirst = *player;
    const support::KeyboardState rightJump(kRightJump);
    groundFirst.print(100, 100, camera->getPosX(), rightJump.state);
    ASSERT_EQ(groundFirst.posX, 122);
    ASSERT_EQ(groundFirst.posY, 392);
    const int cameraX = camera->getPosX();
    const Block ground(kLeftGround.x, kLeftGround.y, kLeftGround.w, kLeftGround.h, &core.renderer,
                       &groundFirst, cameraX);
    const Block pillar(kLeftPillar.x, kLeftPillar.y, kLeftPillar.w, kLeftPillar.h, &core.renderer,
                       &groundFirst, cameraX);
    // The ground found no overlap, so the take-off survives.
    EXPECT_EQ(groundFirst.posX, 120);
    EXPECT_EQ(groundFirst.posY, 400);
    EXPECT_EQ(groundFirst.velY, 0x1.e73334p+8f);
    EXPECT_FALSE(groundFirst.onGround);

    frame(kRightJump);
    EXPECT_EQ(player->posX, 120);
    EXPECT_EQ(player->posY, 400);
    EXPECT_EQ(player->velX, 0.0f);
    EXPECT_EQ(player->velY, 0.0f);
    EXPECT_TRUE(player->onGround);

    // Already flush, the next jump has no x displacement into the pillar and goes up.
    frame(kRightJump);
    EXPECT_EQ(player->posX, 120);
    EXPECT_EQ(player->posY, 392);
    EXPECT_EQ(player->velY, 0x1.e73334p+8f);
    EXPECT_FALSE(player->onGround);
}

TEST_F(LevelFrame, QuitRequestTakesEffectAfterTheFrameIsComplete) {
    useTestSheet();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(frame());
    // The frame ran to its end: spawned, moved, everything drawn and presented.
    EXPECT_EQ(player->posY, 100);
    EXPECT_EQ(player->velY, -0x1.99999ap+3f);
    EXPECT_TRUE(samePicture(capture(), levelPicture(0, 100, 100, kSheetNormal, true)));
    // All three events were drained in that frame.
    EXPECT_FALSE(frame());
}

// ---- Robustness ----------------------------------------------------------------------------

TEST_F(LevelFrame, LongRandomRunKeepsTheFrameSound) {
    std::mt19937 random(kRandomSeed);
    const auto below = [&random](unsigned bound) { return static_cast<int>(random() % bound); };

    std::array<bool, 16> combinationUsed{};
    Keys held;
    int holdLeft = 0;
    int groundFrames = 0;
    int ceilingFrames = 0;
    int pickups = 0;
    int atLeftLimit = 0;
    int atRightLimit = 0;
    int putBack = 0;
    for (int f = 1; f <= kRandomFrames; ++f) {
        if (holdLeft == 0) {
            const int mask = below(16);
            combinationUsed[static_cast<size_t>(mask)] = true;
            held = Keys{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
            // Mostly one to three frames, so that keys change rapidly, with some long holds.
            holdLeft = below(4) == 0 ? 1 + below(90) : 1 + below(3);
        }
        --holdLeft;

        const int timerBefore = player->powerTimer;
        ASSERT_FALSE(frame(held)) << "frame " << f;

        const SDL_Rect drawn = player->getRectangle();
        ASSERT_EQ(drawn.x, player->prevX) << "frame " << f;
        ASSERT_EQ(drawn.y, player->prevY) << "frame " << f;
        ASSERT_EQ(drawn.w, 40);
        ASSERT_EQ(drawn.h, 40);
        const int expectedCamera = drawn.x < 320 ? 0 : (drawn.x >= 1120 ? 800 : drawn.x - 320);
        ASSERT_EQ(camera->getPosX(), expectedCamera) << "frame " << f;
        ASSERT_LE(std::fabs(player->velX), 250.0f) << "frame " << f;
        ASSERT_TRUE(std::isfinite(player->velY)) << "frame " << f;
        ASSERT_TRUE(!player->onGround || player->velY == 0.0f) << "frame " << f;
        ASSERT_GE(player->powerTimer, 0) << "frame " << f;
        ASSERT_LE(player->powerTimer, 360) << "frame " << f;
        if (player->powerTimer > timerBefore) {
            ASSERT_EQ(player->powerTimer, 360) << "frame " << f;
            ++pickups;
        } else {
            ASSERT_EQ(player->powerTimer, timerBefore == 0 ? 0 : timerBefore - 1) << "frame " << f;
        }
        groundFrames += player->onGround ? 1 : 0;
        ceilingFrames += player->hitCeiling ? 1 : 0;
        atLeftLimit += camera->getPosX() == 0 ? 1 : 0;
        atRightLimit += camera->getPosX() == 800 ? 1 : 0;

        // A player that fell out of the level is put back somewhere above it, sometimes still
        // falling fast, so that the whole run keeps meeting the blocks.
        if (player->posY > kOutOfLevel) {
            ++putBack;
            player->posX = below(1520) - 40;
            player->posY = below(440) - 100;
            if (below(2) == 0) {
                player->velX = 0.0f;
                player->velY = 0.0f;
            }
        }
    }
    for (size_t mask = 0; mask < combinationUsed.size(); ++mask) {
        EXPECT_TRUE(combinationUsed[mask]) << "key combination " << mask;
    }
    EXPECT_GT(groundFrames, 0);
    EXPECT_GT(ceilingFrames, 0);
    EXPECT_GT(pickups, 0);
    EXPECT_GT(atLeftLimit, 0);
    EXPECT_GT(atRightLimit, 0);
    EXPECT_GT(putBack, 0);
}

}  // namespace
