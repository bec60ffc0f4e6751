#include "level_layout.h"
#include "player_fixture.h"

#include <climits>
#include <iterator>

constexpr int kPowerupFrames = 360;  // frames
constexpr int kRunningTimer = 123;   // frames, a power-up timer that no solid block touches

namespace {

using playertest::Keys;
using playertest::PlayerTest;
using playertest::sameFloat;

using PlayerCollision = PlayerTest;

// The level's floor, its first step and the tall block over the gap.
constexpr SDL_Rect kFloor = layout::kLeftGround;
constexpr SDL_Rect kStep = layout::kLeftPillar;
constexpr SDL_Rect kHigh = layout::kFloatingBlock;
constexpr SDL_Rect kLedge = layout::kRightPillar;
constexpr SDL_Rect kFarFloor = layout::kRightGround;
constexpr SDL_Rect kPowerup = layout::kPowerup;

// Velocities the motion step produces in play, the fractions the contact trim leaves of them
// (v - trunc(v), exact in float), and the long free fall, all from the model in tests/model.
#include "motion_values.inc"

struct Motion {
    int prevX, prevY;  // pixels, at the start of the frame
    int posX, posY;    // pixels, after the motion step
    float velX, velY;  // pixels per second
};

struct Outcome {
    int posX, posY;
    float velX, velY;
    bool onGround;
    bool hitCeiling;
};

struct SolidCase {
    const char* situation;
    SDL_Rect block;
    Motion in;
    Outcome out;
};

void place(Player& player, const Motion& m) {
    player.prevX = m.prevX;
    player.prevY = m.prevY;
    player.posX = m.posX;
    player.posY = m.posY;
    player.velX = m.velX;
    player.velY = m.velY;
    player.onGround = false;
    player.hitCeiling = false;
}

void expectOutcome(const Player& player, const Outcome& out) {
    EXPECT_EQ(player.posX, out.posX);
    EXPECT_EQ(player.posY, out.posY);
    EXPECT_PRED_FORMAT2(sameFloat, player.velX, out.velX);
    EXPECT_PRED_FORMAT2(sameFloat, player.velY, out.velY);
    EXPECT_EQ(player.onGround, out.onGround);
    EXPECT_EQ(player.hitCeiling, out.hitCeiling);
}

void runSolidCases(Player& player, const SolidCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const SolidCase& c = cases[i];
        SCOPED_TRACE(c.situation);
        place(player, c.in);
        player.powerTimer = kRunningTimer;
        EXPECT_EQ(player.check(c.block, kSolidBlock), kRunningTimer);
        EXPECT_EQ(player.powerTimer, kRunningTimer);
        expectOutcome(player, c.out);
    }
}

// Worked by hand through the push-back, the snap, the write-back and the contact tests.
const SolidCase kSolidCases[] = {
    // Passes of 5 pixels: 405 -> 400, flush, so no snap step.
    {"landing flush",
     kFloor,
     {100, 394, 100, 405, 0.0f, -0x1.6p+7f},
     {100, 400, 0.0f, 0.0f, true, false}},
    // Passes to 402 and 397, then the snap down to 400.
    {"landing with overshoot",
     kFloor,
     {100, 396, 100, 407, 0.0f, -0x1.6p+7f},
     {100, 400, 0.0f, 0.0f, true, false}},
    // One pass of 1 pixel to 120, flush on the left face; the trim keeps velX's fraction.
    {"walking into a left face",
     kStep,
     {119, 400, 121, 400, kRun11, kGravityStep},
     {120, 400, kRun11Fraction, kGravityStep, false, false}},
    // One pass of 2 pixels to 119, then the snap right to 120 zeroes velX.
    {"walking into a left face with overshoot",
     kStep,
     {117, 400, 121, 400, 200.0f, kGravityStep},
     {120, 400, 0.0f, kGravityStep, false, false}},
    // The mirror: one pass of -1 to 200, flush on the right face; the fraction keeps its sign.
    {"walking into a right face",
     kStep,
     {201, 400, 199, 400, -kRun11, kGravityStep},
     {200, 400, -kRun11Fraction, kGravityStep, false, false}},
    // A pass of -2 to 201, then the snap left to 200.
    {"walking into a right face with overshoot",
     kStep,
     {203, 400, 199, 400, -200.0f, kGravityStep},
     {200, 400, 0.0f, kGravityStep, false, false}},
    // Passes of 3 down to 359 and 362; the upward snap stops one pixel short, at 361.
    {"jumping into an underside, first frame",
     kHigh,
     {340, 363, 340, 356, 0.0f, kRise6},
     {340, 361, 0.0f, kRise6, false, false}},
    // The next frame from 361: passes to 357 and 360, flush under the face.
    {"jumping into an underside, next frame",
     kHigh,
     {340, 361, 340, 354, 0.0f, kRise7},
     {340, 360, 0.0f, kRise7Fraction, false, true}},
    {"resting under a face, rising",
     kHigh,
     {340, 360, 340, 360, 0.0f, 0x1.7p+2f},
     {340, 360, 0.0f, 0x1.8p-1f, false, true}},
    {"resting under a face, falling",
     kHigh,
     {340, 360, 340, 360, 0.0f, -0x1.cp+1f},
     {340, 360, 0.0f, -0x1.cp+1f, false, true}},
    {"resting under a face, still",
     kHigh,
     {340, 360, 340, 360, 0.0f, 0.0f},
     {340, 360, 0.0f, 0.0f, false, true}},
    // Passes to 322 and 319; the strict tests both fail, so the player stays a pixel above.
    {"spans that coincide across",
     kStep,
     {160, 318, 160, 325, 0.0f, -0x1.2p+6f},
     {160, 319, 0.0f, -0x1.2p+6f, false, false}},
    {"vertical span coinciding with a 40-pixel block, entering",
     kFarFloor,
     {780, 440, 810, 440, 200.0f, 0.0f},
     {810, 440, 200.0f, 0.0f, false, false}},
    {"vertical span coinciding with a 40-pixel block, deep inside",
     kFarFloor,
     {990, 430, 1000, 440, 200.0f, kGravityStep},
     {1000, 440, 200.0f, kGravityStep, false, false}},
    {"corner touch",
     kStep,
     {118, 318, 120, 320, 100.0f, -100.0f},
     {120, 320, 100.0f, -100.0f, false, false}},
    // The contact tests look at position alone, so resting players get them in every call.
    {"resting on a top face",
     kFloor,
     {100, 400, 100, 400, 0.0f, kGravityStep},
     {100, 400, 0.0f, 0.0f, true, false}},
    {"resting on a top face while rising",
     kFloor,
     {100, 400, 100, 400, 0.0f, kTakeOff},
     {100, 400, 0.0f, 0.0f, true, false}},
    {"resting against a left face, pushing",
     kStep,
     {120, 400, 120, 400, kRun11, kGravityStep},
     {120, 400, kRun11Fraction, kGravityStep, false, false}},
    {"resting against a left face, moving away",
     kStep,
     {120, 400, 120, 400, -50.0f, kGravityStep},
     {120, 400, -50.0f, kGravityStep, false, false}},
    {"resting against a right face, pushing",
     kStep,
     {200, 400, 200, 400, -kRun11, kGravityStep},
     {200, 400, -kRun11Fraction, kGravityStep, false, false}},
    {"resting against a right face, moving away",
     kStep,
     {200, 400, 200, 400, 50.0f, kGravityStep},
     {200, 400, 50.0f, kGravityStep, false, false}},
    {"far from the block",
     kFloor,
     {1000, 100, 1003, 95, 200.0f, kTakeOff},
     {1003, 95, 200.0f, kTakeOff, false, false}},
    // Through the float working position: 2^24 + 1 and 2^24 + 3 are ties, rounded to even.
    {"beyond the floats' whole numbers, right",
     kFloor,
     {16777217, 100, 16777217, 100, 0.0f, 0.0f},
     {16777216, 100, 0.0f, 0.0f, false, false}},
    {"beyond the floats' whole numbers, right, upward tie",
     kFloor,
     {16777219, 100, 16777219, 100, 0.0f, 0.0f},
     {16777220, 100, 0.0f, 0.0f, false, false}},
    {"beyond the floats' whole numbers, left",
     kFloor,
     {-16777217, 100, -16777217, 100, 0.0f, 0.0f},
     {-16777216, 100, 0.0f, 0.0f, false, false}},
};

TEST_F(PlayerCollision, SolidBlockCases) {
    runSolidCases(player, kSolidCases, std::size(kSolidCases));
}

TEST_F(PlayerCollision, EdgesOfSupport) {
    struct Support {
        int posX;
        bool onGround;
    };
    // On top of the step (160 to 200): the player's span must share a pixel with it.
    const Support cases[] = {{119, false}, {120, false}, {121, true}, {160, true},
                             {199, true},  {200, false}, {201, false}};
    for (const Support& c : cases) {
        SCOPED_TRACE(::testing::Message() << "posX " << c.posX);
        place(player, Motion{c.posX, 320, c.posX, 320, 0.0f, kGravityStep});
        player.check(kStep, kSolidBlock);
        expectOutcome(player, Outcome{c.posX, 320, 0.0f, c.onGround ? 0.0f : kGravityStep,
                                      c.onGround, false});
    }
}

TEST_F(PlayerCollision, PowerupStartsTheTimerWhenTouchedWhileStopped) {
    struct PickupCase {
        const char* situation;
        int posX, posY;
        int timer;
        int result;
    };
    const PickupCase cases[] = {
        {"straddling across, bottoms equal", 510, 300, 0, kPowerupFrames},
        {"right edges equal", 500, 300, 0, kPowerupFrames},
        {"one pixel over the left edge", 481, 300, 0, kPowerupFrames},
        {"left edge on the power-up's left edge", 520, 320, 0, kPowerupFrames},
        {"bottom on the power-up's top", 500, 280, 0, 0},
        {"left edge on the power-up's right edge", 540, 300, 0, 0},
        {"right edge on the power-up's left edge", 480, 300, 0, 0},
        {"top on the power-up's bottom", 510, 340, 0, 0},
        {"timer running", 510, 300, 200, 200},
        {"timer running, last frame", 510, 300, 1, 1},
        {"timer below zero", 510, 300, -5, -5},
    };
    for (const PickupCase& c : cases) {
        SCOPED_TRACE(c.situation);
        // Moved this frame, so a solid block here would be pushed back.
        const Motion m{c.posX - 9, c.posY - 9, c.posX, c.posY, 140.0f, -30.0f};
        place(player, m);
        player.powerTimer = c.timer;
        EXPECT_EQ(player.check(kPowerup, kPowerupKind), c.result);
        EXPECT_EQ(player.powerTimer, c.result);
        expectOutcome(player, Outcome{m.posX, m.posY, m.velX, m.velY, false, false});
    }
}

TEST_F(PlayerCollision, OtherKindsChangeNothing) {
    const int kinds[] = {0, 3, -1, 1000};
    const int timers[] = {0, 77};
    for (int kind : kinds) {
        for (int timer : timers) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << ", timer " << timer);
            // Deep inside the block after a move that a solid block would push back.
            const Motion m{244, 350, 250, 370, 200.0f, -200.0f};
            place(player, m);
            player.powerTimer = timer;
            EXPECT_EQ(player.check(kLedge, kind), timer);
            EXPECT_EQ(player.powerTimer, timer);
            expectOutcome(player, Outcome{m.posX, m.posY, m.velX, m.velY, false, false});
        }
    }
}

// A push-back whose half-steps are both 0 steps back whole pixels along the signs of the
// frame's displacement; a player that did not move keeps its overlap, and the call returns.
TEST_F(PlayerCollision, PushBackWithZeroHalfStepsEnds) {
    const SolidCase cases[] = {
        // Off the ledge's right edge to 280, then one pixel back left as the fall reaches one
        // pixel: one pass of (+1, -1) gives (280, 320), clear of the ledge.
        {"one pixel back and one down beside a ledge",
         kLedge,
         {280, 320, 279, 321, kGravityStep, kFallStep8},
         {280, 320, kGravityStep, kFallStep8, false, false}},
        {"one pixel into the floor",
         kFloor,
         {100, 400, 100, 401, 0.0f, kFallStep8},
         {100, 400, 0.0f, 0.0f, true, false}},
        {"one pixel into a left face",
         kStep,
         {120, 400, 121, 400, kRun11, kGravityStep},
         {120, 400, kRun11Fraction, kGravityStep, false, false}},
        {"one pixel up into an underside",
         kHigh,
         {340, 360, 340, 359, 0.0f, kRise7},
         {340, 360, 0.0f, kRise7Fraction, false, true}},
        {"did not move, inside the block",
         kLedge,
         {250, 370, 250, 370, 5.0f, -5.0f},
         {250, 370, 5.0f, -5.0f, false, false}},
    };
    runSolidCases(player, cases, std::size(cases));
}

// Falling for ever into the gap: posY first passes the int range 144,838 steps in (about 40
// minutes of play), then stays at INT_MAX; velY stops changing when 12.8 falls below half a
// float's spacing, at -2^28, 18,073,720 steps in. Both step counts and the two velocities
// come from the motion model, run without the int range.
TEST_F(PlayerCollision, FreeFallSaturatesAtTheTopOfTheIntRange) {
    const Keys none("");
    player.posX = 100;
    player.posY = 0;
    for (int step = 1; step < kReachesTop; ++step) {
        player.move(none.state);
    }
    EXPECT_LT(player.posY, INT_MAX);
    EXPECT_GT(player.posY, 0);
    player.move(none.state);
    EXPECT_EQ(player.posY, INT_MAX);
    EXPECT_PRED_FORMAT2(sameFloat, player.velY, kVelYPastTop);

    for (int step = kReachesTop + 1; step <= kVelocityStops + 1000; ++step) {
        player.move(none.state);
        if (player.posY != INT_MAX) {
            ADD_FAILURE() << "posY " << player.posY << " at step " << step;
            break;
        }
    }
    EXPECT_PRED_FORMAT2(sameFloat, player.velY, kVelYStopped);
    EXPECT_EQ(player.posX, 100);
}

TEST_F(PlayerCollision, PositionsAtTheEndsOfTheIntRangeSaturate) {
    // The working position of a player at INT_MAX is the float 2^31, beyond the int range; the
    // write-back gives the nearest end. INT_MIN, -2^31, is a float exactly.
    const SolidCase cases[] = {
        {"at the bottom end",
         kFloor,
         {100, INT_MAX, 100, INT_MAX, 0.0f, 0.0f},
         {100, INT_MAX, 0.0f, 0.0f, false, false}},
        {"at the right end",
         kFloor,
         {INT_MAX, 100, INT_MAX, 100, 0.0f, 0.0f},
         {INT_MAX, 100, 0.0f, 0.0f, false, false}},
        {"at the left end",
         kFloor,
         {INT_MIN, 100, INT_MIN, 100, 0.0f, 0.0f},
         {INT_MIN, 100, 0.0f, 0.0f, false, false}},
        {"at the top end after a fall from the bottom end",
         kFloor,
         {100, INT_MIN, 100, INT_MAX, 0.0f, 0.0f},
         {100, INT_MAX, 0.0f, 0.0f, false, false}},
    };
    runSolidCases(player, cases, std::size(cases));

    struct EdgeMove {
        const char* situation;
        const char* keys;
        int posX, posY;
        float velX, velY;
        int endX, endY;
    };
    // velX 200 moves 3 pixels, -200 moves -3; velY 500 rises 8 (see the motion tests).
    const EdgeMove moves[] = {
        {"running right into INT_MAX", "R", INT_MAX - 1, 100, 200.0f, 0.0f, INT_MAX, 100},
        {"running left into INT_MIN", "L", INT_MIN + 1, 100, -200.0f, 0.0f, INT_MIN, 100},
        {"rising into INT_MIN", "", 100, INT_MIN + 3, 0.0f, 500.0f, 100, INT_MIN},
    };
    for (const EdgeMove& m : moves) {
        SCOPED_TRACE(m.situation);
        player.posX = m.posX;
        player.posY = m.posY;
        player.velX = m.velX;
        player.velY = m.velY;
        player.onGround = false;
        const Keys keys(m.keys);
        player.move(keys.state);
        EXPECT_EQ(player.posX, m.endX);
        EXPECT_EQ(player.posY, m.endY);
    }
}

}  // namespace
