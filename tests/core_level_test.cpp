// Level one driven frame by frame through Core::levelOneFrame. The expected positions and
// velocities come from the model of the level's frame in tests/model (the motion step, the
// collision resolution and the camera, each float rounded to 32 bits where it is stored),
// which reproduces the rules' own tables: 21 pixels over 16 steps of running, a jump's top 152
// pixels up at step 36 held to step 46, the first pixel of a fall at step 8.
#include "block.h"
#include "level_fixture.h"
#include "powerup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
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

// Rows of the scenarios' tables.
struct FallStep {
    int frame;
    int posY;
    float velY;
    bool onGround;
};
struct Shot {
    int frame;  // jump frame, 1 being the take-off
    int spriteY;
    Uint32 sprite;
    bool powerupShown;
};
struct Place {
    int frame;
    int posX;
    int posY;
};
struct CameraStep {
    int frame;
    int rectX;
    int cameraX;
};

#include "level_scenarios.inc"
#include "motion_values.inc"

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
    // The shots: the last frame before the pickup; picked up, hidden in the same frame; timer
    // 359; landed, timer 286; the timer reaching 0 in the frame's step, and the frame after.
    int jumpFrame = 0;
    for (const Shot& shot : kPowerupShots) {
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
    // velY falls by 12.8 a frame; the first pixel down comes in frame 8. Frame 59 moves from
    // 394 to 405 and one push-back pass of 5 puts the player flush on the ground at 400.
    ASSERT_EQ(kLandingFrame, 59) << "the level fixture's landFromSpawn counts on it";
    int done = 0;
    for (const FallStep& step : kSpawnFall) {
        while (done < step.frame) {
            ++done;
            ASSERT_FALSE(frame());
            ASSERT_EQ(camera->getPosX(), 0);
            ASSERT_EQ(player->posX, 100);
            ASSERT_EQ(player->onGround, done >= kLandingFrame) << "frame " << done;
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
    for (std::size_t i = 0; i < std::size(kWalkToPillarX); ++i) {
        frame(kRight);
        ASSERT_EQ(player->posX, kWalkToPillarX[i]) << "frame " << i + 1;
        ASSERT_EQ(player->posY, 400) << "frame " << i + 1;
        ASSERT_TRUE(player->onGround) << "frame " << i + 1;
    }
    EXPECT_EQ(player->velX, 0.0f);
    // Pressing on: each frame adds 12.8, moves 0.2 pixels (none) and is trimmed again.
    frame(kRight);
    EXPECT_EQ(player->velX, kPressingPillar1);
    frame(kRight);
    EXPECT_EQ(player->velX, kPressingPillar2);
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
    int highest = 400;
    int firstAtTop = 0;
    int framesAtTop = 0;
    int landing = 0;
    for (int f = 1; f <= 200 && landing == 0; ++f) {
        frame(f == 1 ? kJump : kNoKeys);
        if (f <= static_cast<int>(std::size(kStandingJumpY))) {
            ASSERT_EQ(player->posY, kStandingJumpY[f - 1]) << "frame " << f;
        }
        if (player->posY < highest) {
            highest = player->posY;
            firstAtTop = f;
        }
        framesAtTop += player->posY == kStandingJumpTopY ? 1 : 0;
        if (player->onGround) {
            landing = f;
        }
    }
    EXPECT_EQ(highest, kStandingJumpTopY);
    EXPECT_EQ(firstAtTop, kStandingJumpTopFrame);
    EXPECT_EQ(framesAtTop, kStandingJumpFramesAtTop);
    // The descent mirrors the rise and ends flush on the ground.
    EXPECT_EQ(landing, kStandingJumpLanding);
    EXPECT_EQ(player->posY, 400);
    EXPECT_EQ(player->velY, 0.0f);
}

TEST_F(LevelFrame, PickingUpThePowerupStartsTheTimer) {
    landFromSpawn();
    standAt(510);
    frame(kJump);
    for (int f = 2; f < kPickupFrame; ++f) {
        frame();
        ASSERT_EQ(player->powerTimer, 0) << "frame " << f;
    }
    EXPECT_EQ(player->posY, kPickupYBefore);
    frame();
    EXPECT_EQ(player->posY, kPickupY);
    EXPECT_EQ(player->powerTimer, 360);
    // Counted down once per frame from the next frame on, and never restarted while it runs,
    // though the player stays in the power-up for a few more frames.
    for (int f = kPickupFrame + 1; f <= kPickupFrame + 360; ++f) {
        frame();
        ASSERT_EQ(player->powerTimer, kPickupFrame + 360 - f) << "frame " << f;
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
    EXPECT_EQ(player->posX, kPoweredJumpX);
    EXPECT_EQ(player->posY, kPoweredJumpY);
    frame();
    EXPECT_EQ(player->posX, kPoweredJumpX);
    EXPECT_EQ(player->posY, kPoweredJumpRestY);
    EXPECT_TRUE(player->onGround);
    EXPECT_EQ(player->velY, 0.0f);
    EXPECT_EQ(player->velX, 0.0f);
    EXPECT_EQ(player->powerTimer, kPoweredJumpTimer);
    frames(10);
    EXPECT_EQ(player->posY, kPoweredJumpRestY);
    EXPECT_TRUE(player->onGround);
}

TEST_F(LevelFrame, WalkingOffTheLeftGroundFallsIntoTheGap) {
    landFromSpawn();
    standAt(600);
    // Frame 22 ends at 639, the last x on the strip; frame 23 steps off at 642, frame 30 takes
    // the fall's eighth step, and at frame 55 the player is below the window and still left of
    // x 760, where it would meet the right strip.
    std::size_t next = 0;
    for (int f = 1; f <= 100; ++f) {
        frame(kRight);
        ASSERT_EQ(player->onGround, f <= kWalkOffLastOnGround) << "frame " << f;
        if (next < std::size(kWalkOff) && kWalkOff[next].frame == f) {
            EXPECT_EQ(player->posX, kWalkOff[next].posX) << "frame " << f;
            EXPECT_EQ(player->posY, kWalkOff[next].posY) << "frame " << f;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(kWalkOff));
    EXPECT_EQ(player->posX, kWalkOffEndX);
    EXPECT_EQ(player->posY, kWalkOffEndY);
    EXPECT_EQ(player->velX, 200.0f);
    EXPECT_EQ(player->velY, kWalkOffEndVelY);
    EXPECT_EQ(camera->getPosX(), kWalkOffEndCamera);
}

TEST_F(LevelFrame, CameraStaysAtZeroOnTheLeft) {
    landFromSpawn();
    for (int f = 1; f <= 200; ++f) {
        frame(kLeft);
        ASSERT_EQ(camera->getPosX(), 0) << "frame " << f;
    }
    // Walked off the level's left end and fell.
    EXPECT_EQ(player->posX, kWalkLeftEndX);
    EXPECT_EQ(player->posY, kWalkLeftEndY);
}

TEST_F(LevelFrame, CameraFollowsThePlayerUpTo800) {
    frame();
    standAt(1000);
    // From rest at 1000 the run reaches 1021 in frame 16, then 3 pixels a frame.
    int done = 0;
    for (const CameraStep& step : kCameraSteps) {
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
    EXPECT_EQ(player->posY, kRunRightEndY);
}

TEST_F(LevelFrame, ThePillarIsResolvedBeforeTheGround) {
    // Running into the pillar and jumping in the same frame: the motion takes the player from
    // (119, 400) to (122, 392). The pillar is built second; its push-back moves it by
    // (−1, +4) twice, to (120, 400), flush on its left face, which undoes the take-off too. The
    // ground, built fourth, finds the player on its top face and stops the jump (velY 0).
    landFromSpawn();
    standAt(62);
    frames(28, kRight);
    ASSERT_EQ(player->posX, kPillarRunX);
    ASSERT_EQ(player->velX, 200.0f);
    ASSERT_TRUE(player->onGround);

    // The same frame with the ground resolved before the pillar, on a copy of the player.
    Player groundFirst = *player;
    const support::KeyboardState rightJump(kRightJump);
    groundFirst.print(100, 100, camera->getPosX(), rightJump.state);
    ASSERT_EQ(groundFirst.posX, kJumpMoveX);
    ASSERT_EQ(groundFirst.posY, kJumpMoveY);
    const int cameraX = camera->getPosX();
    const Block ground(kLeftGround.x, kLeftGround.y, kLeftGround.w, kLeftGround.h, &core.renderer,
                       &groundFirst, cameraX);
    const Block pillar(kLeftPillar.x, kLeftPillar.y, kLeftPillar.w, kLeftPillar.h, &core.renderer,
                       &groundFirst, cameraX);
    // The ground found no overlap, so the take-off survives.
    EXPECT_EQ(groundFirst.posX, kGroundFirstX);
    EXPECT_EQ(groundFirst.posY, kGroundFirstY);
    EXPECT_EQ(groundFirst.velY, kGroundFirstVelY);
    EXPECT_FALSE(groundFirst.onGround);

    frame(kRightJump);
    EXPECT_EQ(player->posX, kPillarFirstX);
    EXPECT_EQ(player->posY, kPillarFirstY);
    EXPECT_EQ(player->velX, 0.0f);
    EXPECT_EQ(player->velY, 0.0f);
    EXPECT_TRUE(player->onGround);

    // Already flush, the next jump has no x displacement into the pillar and goes up.
    frame(kRightJump);
    EXPECT_EQ(player->posX, kFlushJumpX);
    EXPECT_EQ(player->posY, kFlushJumpY);
    EXPECT_EQ(player->velY, kFlushJumpVelY);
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
    EXPECT_EQ(player->velY, kGravityStep);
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
