#include "player_fixture.h"

#include <climits>
#include <limits>
#include <vector>

constexpr int kStartX = 1000;  // pixels, any position clear of the int range's ends
constexpr int kStartY = 1000;  // pixels

namespace {

using playertest::Keys;
using playertest::PlayerTest;
using playertest::sameFloat;

using PlayerMotion = PlayerTest;

#include "motion_values.inc"

// One motion step: what the keyboard and the previous frame's collisions give it, and what it
// leaves. Velocities are bit patterns; dx and dy are the pixels moved (dy down, so a rise is
// negative).
struct MotionStep {
    const char* keys;  // see Keys
    bool onGround;
    float velX;  // pixels per second, after the step
    float velY;  // pixels per second, after the step
    int dx;
    int dy;
    bool sprinting;
};

struct StartState {
    float velX;  // pixels per second
    float velY;  // pixels per second
    int powerTimer;
    bool sprintJump;
    bool hitCeiling;
};

struct MotionCase {
    const char* situation;
    StartState start;
    std::vector<MotionStep> steps;
};

// Free motion: nothing resolves the player between steps, so on the ground velY still falls
// by gravity each step, and powerTimer is not counted down (only the frame step does that).
//
// The expected values come from the motion model in tests/model, written from the game's
// arithmetic rules: each product and sum formed in doubles from the exact operands, rounded to
// float32 where a value is stored, truncated toward zero where converted to an integer. It
// reproduces the game's known milestones (first pixel in step 5, 200 in step 16, 21 pixels over
// 16 steps, 0 in step 16 of slowing down, -200 in step 32, ...).
#include "motion_cases.inc"

TEST_F(PlayerMotion, MotionFollowsTheKeysStepByStep) {
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(c.situation);
        player.posX = kStartX;
        player.posY = kStartY;
        player.velX = c.start.velX;
        player.velY = c.start.velY;
        player.powerTimer = c.start.powerTimer;
        player.sprintJump = c.start.sprintJump;
        player.hitCeiling = c.start.hitCeiling;
        int step = 0;
        for (const MotionStep& s : c.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << ++step << " keys '" << s.keys << "'");
            const int x = player.posX;
            const int y = player.posY;
            player.onGround = s.onGround;
            const Keys keys(s.keys);
            player.move(keys.state);
            EXPECT_PRED_FORMAT2(sameFloat, player.velX, s.velX);
            EXPECT_PRED_FORMAT2(sameFloat, player.velY, s.velY);
            EXPECT_EQ(player.posX - x, s.dx);
            EXPECT_EQ(player.posY - y, s.dy);
            EXPECT_EQ(player.sprinting, s.sprinting);
        }
    }
}

struct JumpCase {
    const char* situation;
    int powerTimer;
    std::vector<int> rise;  // pixels up in each step, from take-off
    int top;                // pixels above take-off
    int topStep;            // first step at the top
    int lastTopStep;        // last step at the top
    float velYAtEnd;        // pixels per second, after the last step listed
};

// Rises, tops and the last velY from the same model; the tops and the steps at which they are
// reached and left are the jump's known shape (152 pixels at step 36, held to step 46). The
// velY bits near the top are where gravity formed in float arithmetic (12.8000002 in place of
// 12.8000006) first shows.
#include "jumps.inc"

TEST_F(PlayerMotion, WholeJumpInFreeFlight) {
    for (const JumpCase& c : kJumps) {
        SCOPED_TRACE(c.situation);
        player.posX = kStartX;
        player.posY = kStartY;
        player.velX = 0.0f;
        player.velY = 0.0f;
        player.powerTimer = c.powerTimer;
        player.onGround = true;
        const Keys takeOff("J");
        const Keys none("");
        int height = 0;
        int top = 0;
        int topStep = 0;
        int lastTopStep = 0;
        for (std::size_t i = 0; i < c.rise.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i + 1);
            const int y = player.posY;
            player.move(i == 0 ? takeOff.state : none.state);
            player.onGround = false;
            EXPECT_EQ(y - player.posY, c.rise[i]);
            height += y - player.posY;
            if (height > top) {
                top = height;
                topStep = static_cast<int>(i) + 1;
            }
            if (height == top) {
                lastTopStep = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(topStep, c.topStep);
        EXPECT_EQ(lastTopStep, c.lastTopStep);
        EXPECT_PRED_FORMAT2(sameFloat, player.velY, c.velYAtEnd);
    }
}

TEST_F(PlayerMotion, GravityHasNoLimit) {
    // Sixty steps from rest; velY (about -768) and the pixels fallen from the model.
    constexpr int kSteps = 60;
    player.posX = kStartX;
    player.posY = kStartY;
    const Keys none("");
    for (int i = 0; i < kSteps; ++i) {
        player.move(none.state);
    }
    EXPECT_PRED_FORMAT2(sameFloat, player.velY, kGravity60);
    EXPECT_EQ(player.posY - kStartY, kGravity60Fallen);
    EXPECT_PRED_FORMAT2(sameFloat, player.velX, 0.0f);
}

// The conversion of a velocity to whole pixels per second truncates toward zero, gives the
// nearest end of the int range beyond it, infinities included, and 0 for a NaN.
TEST_F(PlayerMotion, IntVelocityIsDefinedForEveryFloat) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float velX;
        int whole;
    } cases[] = {
        {1.99f, 1},
        {-1.99f, -1},
        {-0.0f, 0},
        {0x1p-149f, 0},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN},  // the next float below -2^31
        {3e38f, INT_MAX},
        {kInf, INT_MAX},
        {-kInf, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velX);
        player.velX = c.velX;
        EXPECT_EQ(player.intVelX(), c.whole);
    }
}

}  // namespace
