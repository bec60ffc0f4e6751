#include "camera.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr int kLevelWidth = 1440;  // pixels
constexpr int kScreenWidth = 640;  // pixels

struct FollowCase {
    int levelWidth;   // pixels
    int screenWidth;  // pixels
    int x;            // followed left edge, world pixels
    int expected;     // camera x, world pixels
};

// Expected values from the follow rule: 0 below half the window, x − half up to the level's
// last window, then levelWidth − screenWidth (the second test overriding the first).
const FollowCase kFollowCases[] = {
    {kLevelWidth, kScreenWidth, 319, 0},
    {kLevelWidth, kScreenWidth, 320, 0},
    {kLevelWidth, kScreenWidth, 321, 1},
    {kLevelWidth, kScreenWidth, 700, 380},
    {kLevelWidth, kScreenWidth, 1119, 799},
    {kLevelWidth, kScreenWidth, 1120, 800},
    {kLevelWidth, kScreenWidth, 2000, 800},
    {kLevelWidth, kScreenWidth, 0, 0},
    {kLevelWidth, kScreenWidth, -1, 0},
    {kLevelWidth, kScreenWidth, -5000, 0},
    {kLevelWidth, kScreenWidth, INT_MIN, 0},
    {kLevelWidth, kScreenWidth, INT_MAX, 800},
    // A level narrower than the window: the second test wins from x 80 on.
    {400, kScreenWidth, 79, 0},
    {400, kScreenWidth, 80, -240},
    {400, kScreenWidth, 320, -240},
    {400, kScreenWidth, 1000, -240},
    // An odd window width: half is 320, but the last window starts at 1440 − 641.
    {kLevelWidth, 641, 320, 0},
    {kLevelWidth, 641, 1000, 680},
    {kLevelWidth, 641, 1119, 799},
    {kLevelWidth, 641, 1120, 799},
    {kLevelWidth, 641, 3000, 799},
};

TEST(Camera, NewCameraStartsAtTheOriginWithItsWidths) {
    Camera camera(kLevelWidth, kScreenWidth);
    EXPECT_EQ(camera.posX, 0);
    EXPECT_EQ(camera.posY, 0);
    EXPECT_EQ(camera.levelWidth, kLevelWidth);
    EXPECT_EQ(camera.screenWidth, kScreenWidth);
    EXPECT_EQ(camera.getPosX(), 0);
    EXPECT_EQ(camera.getPosY(), 0);
}

TEST(Camera, FollowsTheLeftEdgeWithinTheLevel) {
    for (const FollowCase& c : kFollowCases) {
        SCOPED_TRACE(::testing::Message()
                     << "level " << c.levelWidth << ", screen " << c.screenWidth << ", x " << c.x);
        Camera camera(c.levelWidth, c.screenWidth);
        camera.update(c.x, 0);
        EXPECT_EQ(camera.getPosX(), c.expected);
        EXPECT_EQ(camera.posX, c.expected);
    }
}

TEST(Camera, PositionDoesNotDependOnThePreviousOne) {
    // The same x gives the same position whatever the camera showed before.
    for (const int before : {0, 2000, 700}) {
        Camera camera(kLevelWidth, kScreenWidth);
        camera.update(before, 0);
        camera.update(500, 0);
        EXPECT_EQ(camera.getPosX(), 180) << "after " << before;
    }
}

TEST(Camera, IgnoresYAndNeverMovesVertically) {
    const struct {
        int x;
        int expected;
    } follows[] = {{100, 0}, {321, 1}, {900, 580}, {1500, 800}};
    for (const auto& follow : follows) {
        for (const int y : {INT_MIN, -480, 0, 1, 440, 100000, INT_MAX}) {
            Camera camera(kLevelWidth, kScreenWidth);
            camera.update(follow.x, y);
            EXPECT_EQ(camera.getPosX(), follow.expected) << "x " << follow.x << ", y " << y;
            EXPECT_EQ(camera.getPosY(), 0) << "x " << follow.x << ", y " << y;
        }
    }
}

TEST(Camera, SetUpReplacesTheWidthsAndKeepsThePosition) {
    Camera camera(kLevelWidth, kScreenWidth);
    camera.update(1000, 400);
    ASSERT_EQ(camera.getPosX(), 680);

    camera.setUp(kLevelWidth, kScreenWidth);
    EXPECT_EQ(camera.getPosX(), 680);
    EXPECT_EQ(camera.getPosY(), 0);

    // New widths take effect at the next update, not before.
    camera.setUp(400, 100);
    EXPECT_EQ(camera.levelWidth, 400);
    EXPECT_EQ(camera.screenWidth, 100);
    EXPECT_EQ(camera.getPosX(), 680);
    camera.update(200, 0);
    EXPECT_EQ(camera.getPosX(), 150);
    camera.update(360, 0);
    EXPECT_EQ(camera.getPosX(), 300);
}

}  // namespace
