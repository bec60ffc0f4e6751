// The golden traces: each committed script gives its committed CSV byte for byte, headless and
// drawn, and the frames that matter hold the values worked out by hand.

#include "tool_fixture.h"

#include <vector>

using namespace replay_test;

// Falling from rest, frame k moves the player down by trunc(k · 0.2048 − 0.5) pixels (gravity
// takes 12.8 from velY every frame, dy = velY × 0.016): nothing in frames 1 to 7, the first
// pixel in frame 8, and 100 + 294 = 394 after frame 58. Frame 59 moves 11 pixels to 405,
// 5 pixels into the ground (top 440); one push-back of half the move, 5, leaves it flush.
TEST_F(ReplayTool, GoldenFirstLanding) {
    const std::vector<Frame> f = golden("first-landing");
    ASSERT_EQ(f.size(), 60u);
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(f[n - 1].posY, 100) << "frame " << n;
    }
    EXPECT_EQ(f[7].posY, 101);
    for (int n = 1; n <= 58; ++n) {
        EXPECT_EQ(f[n - 1].onGround, 0) << "frame " << n;
        EXPECT_EQ(f[n - 1].posX, 100) << "frame " << n;
    }
    EXPECT_EQ(f[57].posY, 394);
    for (int n = 59; n <= 60; ++n) {
        EXPECT_EQ(f[n - 1].posY, 400) << "frame " << n;
        EXPECT_EQ(f[n - 1].onGround, 1) << "frame " << n;
        EXPECT_EQ(f[n - 1].velY, 0.0f) << "frame " << n;
        EXPECT_EQ(f[n - 1].cameraX, 0) << "frame " << n;
    }
}

// Space in frame 61, which starts on the ground: velY 500 less one frame of gravity, 487.2,
// lifts the player 8 pixels. Free flight rises 152 pixels in 36 frames (apex y 248 in frame
// 96), holds it for 10 frames, and comes down the same way: 392 after frame 141, then 8 more
// pixels to exactly 400 in frame 142, on the ground without a push-back.
TEST_F(ReplayTool, GoldenStandingJump) {
    const std::vector<Frame> f = golden("standing-jump");
    ASSERT_EQ(f.size(), 146u);
    EXPECT_EQ(f[60].keys, "J");
    EXPECT_EQ(f[60].posY, 392);
    EXPECT_EQ(f[60].velY, 0x1.e73334p+8f);
    EXPECT_EQ(f[60].onGround, 0);
    EXPECT_EQ(f[94].posY, 249);
    for (int n = 96; n <= 106; ++n) {
        EXPECT_EQ(f[n - 1].posY, 248) << "frame " << n;
    }
    EXPECT_EQ(f[106].posY, 249);
    for (int n = 61; n <= 141; ++n) {
        EXPECT_GE(f[n - 1].posY, 248) << "frame " << n;
        EXPECT_EQ(f[n - 1].onGround, 0) << "frame " << n;
    }
    EXPECT_EQ(f[140].posY, 392);
    EXPECT_EQ(f[141].posY, 400);
    EXPECT_EQ(f[141].onGround, 1);
    EXPECT_EQ(f[141].velY, 0.0f);
}

// Right from frame 61: velX grows by 12.8 a frame and moves trunc(0.2048 · k) pixels in the
// k-th frame, 18 pixels in 15 frames (x 118). The 16th clamps velX to 200 and moves 3 to 121,
// one pixel into the pillar at 160; the push-back of 3 / 2 = 1 leaves it flush at 120, and the
// side contact trims velX to its fraction, 0. From then on each frame adds 12.8 and the
// contact trims it again, so the player stays at 120.
TEST_F(ReplayTool, GoldenWalkIntoThePillar) {
    const std::vector<Frame> f = golden("first-pillar");
    ASSERT_EQ(f.size(), 80u);
    EXPECT_EQ(f[74].posX, 118);
    EXPECT_EQ(f[74].velX, 0x1.800004p+7f);
    EXPECT_EQ(f[75].posX, 120);
    EXPECT_EQ(f[75].velX, 0.0f);
    EXPECT_EQ(f[76].velX, 0x1.9999ap-1f);
    for (int n = 76; n <= 80; ++n) {
        EXPECT_EQ(f[n - 1].posX, 120) << "frame " << n;
        EXPECT_EQ(f[n - 1].posY, 400) << "frame " << n;
        EXPECT_EQ(f[n - 1].onGround, 1) << "frame " << n;
    }
}

// The second jump rises through the power-up (520, 320, 20, 20): after frame 198 the player is
// at (496, 343), its top below the power-up's bottom (340); frame 199 brings it to (500, 337),
// overlapping, and starts the 360-frame power-up. The next frame counts it down and already
// accelerates at the powered rate: velX 200 + 16.
TEST_F(ReplayTool, GoldenPowerUpPickup) {
    const std::vector<Frame> f = golden("power-up");
    ASSERT_EQ(f.size(), 211u);
    EXPECT_EQ(f[197].posX, 496);
    EXPECT_EQ(f[197].posY, 343);
    EXPECT_EQ(f[197].powerTimer, 0);
    EXPECT_EQ(f[198].posX, 500);
    EXPECT_EQ(f[198].posY, 337);
    EXPECT_EQ(f[198].powerTimer, 360);
    EXPECT_EQ(f[199].powerTimer, 359);
    EXPECT_EQ(f[199].velX, 216.0f);
    EXPECT_EQ(f[210].powerTimer, 348);
    for (int n = 1; n <= 198; ++n) {
        EXPECT_EQ(f[n - 1].powerTimer, 0) << "frame " << n;
    }
}
