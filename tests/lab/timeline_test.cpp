// The timeline's zoom: a frame of ten million can be brought into a view of a few frames by
// the wheel around it, the view stays within the recording, and it follows the frame shown.
#include "lab/timeline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t kLong = 10000000;  // frames, the recording's bound

TEST(Timeline, TheWheelZoomsAroundTheFrameUnderIt) {
    Timeline timeline;
    EXPECT_EQ(timeline.viewFirst(kLong), 0);
    EXPECT_EQ(timeline.viewLast(kLong), kLong);
    // Each notch halves the view, the frame under the pointer staying where it was.
    timeline.zoom(1.0, 2500000, kLong);
    EXPECT_EQ(timeline.viewFirst(kLong), 1250000);
    EXPECT_EQ(timeline.viewLast(kLong), 6250000);
    for (int i = 0; i < 30; ++i) {
        timeline.zoom(1.0, 4321234, kLong);
    }
    EXPECT_EQ(timeline.viewLast(kLong) - timeline.viewFirst(kLong), kTimelineMinSpan);
    EXPECT_LE(timeline.viewFirst(kLong), 4321234);
    EXPECT_GE(timeline.viewLast(kLong), 4321234);
    // Widened past the recording, the view is the whole of it again.
    timeline.zoom(-40.0, 4321234, kLong);
    EXPECT_EQ(timeline.span, 0);
    EXPECT_EQ(timeline.viewLast(kLong), kLong);
}

TEST(Timeline, TheViewStaysWithinTheRecordingAndFollowsTheFrame) {
    Timeline timeline;
    timeline.zoom(3.0, 10, 1000);  // an eighth of it, around frame 10
    EXPECT_EQ(timeline.viewFirst(1000), 9);
    EXPECT_EQ(timeline.span, 125);
    timeline.follow(500, 1000);
    EXPECT_EQ(timeline.viewFirst(1000), 438) << "brought to the middle";
    timeline.follow(540, 1000);
    EXPECT_EQ(timeline.viewFirst(1000), 438) << "a frame in view moves nothing";
    timeline.follow(990, 1000);
    EXPECT_EQ(timeline.viewLast(1000), 1000);
    EXPECT_EQ(timeline.viewFirst(1000), 875);
    timeline.follow(3, 1000);
    EXPECT_EQ(timeline.viewFirst(1000), 0);
    timeline.first = 2000;
    EXPECT_EQ(timeline.viewFirst(1000), 875);
    EXPECT_EQ(timeline.viewLast(1000), 1000);
    // A recording cut shorter than the view shows all it has.
    EXPECT_EQ(timeline.viewFirst(50), 0);
    EXPECT_EQ(timeline.viewLast(50), 50);
    // One too short to zoom into stays whole.
    Timeline small;
    small.zoom(2.0, 5, 10);
    EXPECT_EQ(small.span, 0);
}

}  // namespace
