#include "motion.h"

#include "camera.h"
#include "constants.h"
#include "core.h"
#include "keyboard.h"
#include "level_fixture.h"
#include "level_layout.h"
#include "motion_cases.h"
#include "player.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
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
        // Not a plain decimal number of the parameter's kind.
        {"gravity", "", "is not a whole number"},
        {"gravity", "abc", "is not a whole number"},
        {"gravity", "12x", "is not a whole number"},
        {"gravity", "1.5", "is not a whole number"},
        {"gravity", "1e3", "is not a whole number"},
        {"gravity", "0x10", "is not a whole number"},
        {"gravity", "\v800", "is not a whole number"},
        {"gravity", " 800", "is not a whole number"},
        {"gravity", "800 ", "is not a whole number"},
        {"gravity", "+5", "is not a whole number"},
        {"gravity", "-", "is not a whole number"},
        {"timeStep", "inf", "is not a decimal number"},
        {"timeStep", "nan", "is not a decimal number"},
        {"timeStep", "0.016s", "is not a decimal number"},
        {"timeStep", "0x1p-6", "is not a decimal number"},
        {"timeStep", "\t0.02", "is not a decimal number"},
        {"timeStep", "+0.02", "is not a decimal number"},
        {"timeStep", ".02", "is not a decimal number"},
        {"timeStep", "2.", "is not a decimal number"},
        {"timeStep", "2e", "is not a decimal number"},
        {"timeStep", "2e+", "is not a decimal number"},
        {"sprintMultiplier", "", "is not a decimal number"},
        {"sprintMultiplier", "0x10", "is not a decimal number"},
        {"roundingBias", "-inf", "is not a decimal number"},
        // Rounded to zero on the way in, though not written as zero.
        {"timeStep", "3.2e-47", "rounds to zero"},
        {"sprintMultiplier", "1e-50", "rounds to zero"},
        {"roundingBias", "-1e-400", "rounds to zero"},
        // Outside the range, infinities included.
        {"gravity", "1000001", "is out of range (-1000000 to 1000000)"},
        {"gravity", "99999999999999999999", "is out of range (-1000000 to 1000000)"},
        {"topSpeed", "-1", "is out of range (0 to 1000000)"},
        {"accelFactor", "1001", "is out of range (0 to 1000)"},
        {"powerupFrames", "100000001", "is out of range (0 to 100000000)"},
        {"timeStep", "0", "is out of range (above 0, at most 1)"},
        {"timeStep", "-0", "is out of range (above 0, at most 1)"},
        {"timeStep", "-0.016", "is out of range (above 0, at most 1)"},
        {"timeStep", "1.0000001", "is out of range (above 0, at most 1)"},
        {"timeStep", "3e38", "is out of range (above 0, at most 1)"},
        {"timeStep", "1e39", "is out of range (above 0, at most 1)"},
        {"sprintMultiplier", "-1000.0001", "is out of range (-1000 to 1000)"},
        {"roundingBias", "1e400", "is out of range (-1000000 to 1000000)"},
        {"roundingBias", "1000000.001", "is out of range (-1000000 to 1000000)"},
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
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("gravity"), "-0001000000", error)) << error;
    EXPECT_EQ(params.gravity, -1000000);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("timeStep"), "0.02", error)) << error;
    EXPECT_EQ(params.timeStep, 0.02f);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("timeStep"), "1", error)) << error;
    EXPECT_EQ(params.timeStep, 1.0f);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("timeStep"), "16E-3", error)) << error;
    EXPECT_EQ(params.timeStep, 0.016f);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("roundingBias"), "0.1", error)) << error;
    EXPECT_EQ(params.roundingBias, 0.1);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("roundingBias"), "-1e+6", error)) << error;
    EXPECT_EQ(params.roundingBias, -1000000.0);
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("powerupFrames"), "0", error)) << error;
    EXPECT_EQ(params.powerupFrames, 0);
    // Zero written as zero, in any of its spellings.
    ASSERT_TRUE(setMotionParam(params, *findMotionParam("sprintMultiplier"), "0.000e-99", error))
        << error;
    EXPECT_EQ(params.sprintMultiplier, 0.0f);
    // Below the smallest normal float, still a value other than zero: the smallest subnormal.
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

// Texts at and beyond the ends of every range, as a script may try them; each is applied where
// its parameter accepts it.
constexpr const char* kExtremeTexts[] = {"0",       "-0",       "1",         "-1",         "0.5",
                                         "1e-45",   "3.2e-47",  "1e-300",    "1000",       "-1000",
                                         "1000000", "-1000000", "100000000", "2147483647", "3e38",
                                         "-3e38",   "1e308",    "-1e308"};
constexpr int kFuzzRuns = 3000;  // runs, each from its own parameters and state
constexpr int kFuzzFrames = 60;  // frames of each run
constexpr std::uint32_t kFuzzSeed = 20260118;
constexpr float kFallLimit = 0x1p46f;  // pixels per second: a fall's velocity stays below this
constexpr float kRunLimit = 1000001;   // pixels per second: the top speed's range and a pixel

// Each parameter at an extreme text or at the game's value, changed again now and then within
// the run, from states as far out as the ranges reach (the ends of the int range, a fall that
// has stopped speeding up): every frame keeps its velocities finite and within the bounds the
// ranges promise. Under UndefinedBehaviorSanitizer any conversion or overflow outside the
// defined ends the test.
TEST(MotionFuzz, ExtremeAcceptedValuesKeepEveryFrameDefined) {
    Core headless;
    headless.unit = kScreenWidth / kUnitsAcross;
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    const Player start(&headless.renderer, kSpriteSheet, sink);
    std::mt19937 random(kFuzzSeed);
    const auto pick = [&random](int count) { return static_cast<int>(random() % count); };
    const auto setAny = [&](Player& player, const MotionParam& param) {
        std::string error;
        setMotionParam(player.motion, param, kExtremeTexts[pick(std::size(kExtremeTexts))], error);
    };
    const int positions[] = {INT_MIN, -1000000, 0, 100, 420, 1400, 1000000, INT_MAX};
    const float velocities[] = {0.0f, 1.0f, -1.0f, 1000000.0f, -1000000.0f, 0x1p45f, -0x1p45f};
    for (int run = 0; run < kFuzzRuns; ++run) {
        Player player = start;
        Camera camera(layout::kLevelWidth, kScreenWidth);
        for (int i = 0; i < kMotionParamCount; ++i) {
            if (pick(2) == 0) {
                setAny(player, kMotionParams[i]);
            }
        }
        if (pick(2) == 0) {
            player.spawnPending = false;
            player.posX = positions[pick(std::size(positions))];
            player.posY = positions[pick(std::size(positions))];
            player.velX = velocities[pick(5)];
            player.velY = velocities[pick(std::size(velocities))];
            player.powerTimer = pick(2) * 100;
        }
        for (int frame = 1; frame <= kFuzzFrames; ++frame) {
            if (pick(8) == 0) {
                setAny(player, kMotionParams[pick(kMotionParamCount)]);
            }
            const unsigned bits = random() % 16;
            const support::KeyboardState keys(level::Keys{(bits & 1u) != 0, (bits & 2u) != 0,
                                                          (bits & 4u) != 0, (bits & 8u) != 0});
            headless.levelOneStep(player, camera, keys.state);
            ASSERT_TRUE(std::isfinite(player.velX) && std::isfinite(player.velY))
                << "run " << run << " frame " << frame << ": " << allText(player.motion);
            ASSERT_LT(std::fabs(player.velY), kFallLimit) << "run " << run << " frame " << frame;
            ASSERT_LE(std::fabs(player.velX), kRunLimit) << "run " << run << " frame " << frame;
        }
    }
    std::fclose(sink);
}

}  // namespace
