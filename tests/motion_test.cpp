#include "motion.h"

#include "level_fixture.h"
#include "motion_cases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using namespace motion_cases;

struct BadValue {
    const char* name;
    const char* text;
    const char* reason;
};

// Every parameter's value as text, which tells the bits of each apart.
std::string allText(const MotionParams& params) {
    std::string text;
    for (int i = 0; i < kMotionParamCount; ++i) {
        text += std::string(kMotionParams[i].name) + "=" +
                motionParamText(params, kMotionParams[i]) + " ";
    }
    return text;
}

TEST(MotionParams, BadValuesAreRefusedAndLeaveTheRecordAlone) {
    const BadValue cases[] = {
        {"gravity", "", "is not a whole number"},
        {"gravity", "abc", "is not a whole number"},
        {"gravity", "12x", "is not a whole number"},
        {"gravity", "1.5", "is not a whole number"},
        {"gravity", "0x10", "is not a whole number"},
        {"gravity", "1000001", "is out of range (-1000000 to 1000000)"},
        {"gravity", "99999999999999999999", "is out of range (-1000000 to 1000000)"},
        {"topSpeed", "-1", "is out of range (0 to 1000000)"},
        {"powerupFrames", "100000001", "is out of range (0 to 100000000)"},
        {"timeStep", "inf", "is not a finite number"},
        {"timeStep", "nan", "is not a finite number"},
        {"timeStep", "1e39", "is not a finite number"},
        {"timeStep", "0.016s", "is not a finite number"},
        {"sprintMultiplier", "", "is not a finite number"},
        {"roundingBias", "-inf", "is not a finite number"},
        {"roundingBias", "1e400", "is not a finite number"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        const MotionParam* param = findMotionParam(c.name);
        ASSERT_NE(param, nullptr);
        MotionParams params;
        std::string error;
        EXPECT_FALSE(setMotionParam(params, *param, c.text, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(allText(params), allText(MotionParams{}));
    }
    EXPECT_EQ(findMotionParam("Gravity"), nullptr);
    EXPECT_EQ(findMotionParam("speed"), nullptr);
}

TEST(MotionParams, GoodValuesAreStoredExactly) {
    MotionParams params;
    std::string error;
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("gravity"), "-1600", error)) << error;
    EXPECT_EQ(params.gravity, -1600);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("timeStep"), "0.02", error)) << error;
    EXPECT_EQ(params.timeStep, 0.02f);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("roundingBias"), "0.1", error)) << error;
    EXPECT_EQ(params.roundingBias, 0.1);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("powerupFrames"), "0", error)) << error;
    EXPECT_EQ(params.powerupFrames, 0);
    // Below the smallest normal float, still a finite value: the smallest subnormal.
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("sprintMultiplier"), "1e-45", error))
        << error;
    EXPECT_EQ(params.sprintMultiplier, 0x1p-149f);
}

// Level one played headless with each frame's keys drawn from a seeded generator; the player's
// whole simulated state is compared after every frame.
class MotionRun : public level::LevelTest {
  protected:
    static level::Keys randomKeys(std::mt19937& random) {
        const unsigned bits = random() % 16;
        return level::Keys{(bits & 1u) != 0, (bits & 2u) != 0, (bits & 4u) != 0, (bits & 8u) != 0};
    }
};

TEST_F(MotionRun, EveryParameterSetToItsOwnTextChangesNothing) {
    Player reset(&core.renderer);
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        std::string error;
        ASSERT_TRUE(
            setMotionParam(reset.motion, param, motionParamText(reset.motion, param), error))
            << param.name << ": " << error;
    }
    Camera resetCamera(layout::kLevelWidth, core.screenWidth);
    std::mt19937 random(20261230);
    for (int frame = 1; frame <= 5000; ++frame) {
        const level::Keys held = randomKeys(random);
        this->frame(held);
        core.levelOneFrame(reset, resetCamera, keys.state);
        ASSERT_EQ(reset.posX, player->posX) << "frame " << frame;
        ASSERT_EQ(reset.posY, player->posY) << "frame " << frame;
        ASSERT_EQ(std::memcmp(&reset.velX, &player->velX, sizeof(float)), 0) << "frame " << frame;
        ASSERT_EQ(std::memcmp(&reset.velY, &player->velY, sizeof(float)), 0) << "frame " << frame;
        ASSERT_EQ(reset.onGround, player->onGround) << "frame " << frame;
        ASSERT_EQ(reset.powerTimer, player->powerTimer) << "frame " << frame;
        ASSERT_EQ(resetCamera.posX, camera->posX) << "frame " << frame;
    }
}

TEST_F(MotionRun, SpawnFallFollowsGravity) {
    for (const FallCase& c : kFallCases) {
        SCOPED_TRACE(c.what);
        player.emplace(&core.renderer);
        camera.emplace(layout::kLevelWidth, core.screenWidth);
        player->motion.gravity = c.gravity;
        int firstPixel = 0;
        int landing = 0;
        for (int frame = 1; frame <= 200 && landing == 0; ++frame) {
            this->frame();
            if (firstPixel == 0 && player->posY != layout::kSpawnY) {
                firstPixel = frame;
            }
            if (player->onGround) {
                landing = frame;
                EXPECT_EQ(player->posY, c.landingY);
            }
        }
        EXPECT_EQ(firstPixel, c.firstPixelFrame);
        EXPECT_EQ(landing, c.landingFrame);
    }
}

TEST_F(MotionRun, JumpHeightFollowsTheJumpSpeedWithoutThePowerUp) {
    for (const JumpHeightCase& c : kJumpHeightCases) {
        SCOPED_TRACE(c.what);
        player.emplace(&core.renderer);
        camera.emplace(layout::kLevelWidth, core.screenWidth);
        landFromSpawn();
        ASSERT_TRUE(player->onGround);
        const int ground = player->posY;
        player->motion.jumpSpeed = c.jumpSpeed;
        frame(level::kJump);
        int top = player->posY;
        int topStep = 1;
        for (int step = 2; step <= kJumpSteps; ++step) {
            frame();
            if (player->posY < top) {
                top = player->posY;
                topStep = step;
            }
        }
        EXPECT_EQ(player->powerTimer, c.powerTimer);
        EXPECT_EQ(ground - top, c.height);
        EXPECT_EQ(topStep, c.topSteps);
    }
}

TEST_F(MotionRun, SprintDistancePerStepFollowsTheMultiplier) {
    const level::Keys sprintRight{false, true, false, true};
    for (const SprintCase& c : kSprintCases) {
        SCOPED_TRACE(c.what);
        player.emplace(&core.renderer);
        camera.emplace(layout::kLevelWidth, core.screenWidth);
        landFromSpawn();
        standAt(kSprintStartX);
        std::string error;
        ASSERT_TRUE(setMotionParam(player->motion, *findMotionParam("sprintMultiplier"),
                                   c.multiplier, error));
        frames(kSprintRunUp, sprintRight);
        ASSERT_EQ(player->velX, static_cast<float>(c.velX));
        for (int step = 0; step < 10; ++step) {
            const int before = player->posX;
            frame(sprintRight);
            EXPECT_EQ(player->posX - before, c.pixelsPerStep[step]) << "step " << step;
        }
    }
}

}  // namespace
