#include "replay/path_picture.h"

#include <gtest/gtest.h>

#include <climits>

constexpr int kPictureWidth = 1440;  // pixels
constexpr int kPictureHeight = 480;  // pixels

namespace {

struct ClipCase {
    const char* what;
    int x0, y0, x1, y1;
    bool inside;
    int cx0, cy0, cx1, cy1;
};

}  // namespace

TEST(ReplayPicture, ClipsSegmentsToThePicture) {
    const ClipCase cases[] = {
        {"inside", 100, 100, 100, 400, true, 100, 100, 100, 400},
        {"a point", 5, 6, 5, 6, true, 5, 6, 5, 6},
        {"corners", 0, 0, 1439, 479, true, 0, 0, 1439, 479},
        {"falling out of the bottom", 700, 470, 700, 1000, true, 700, 470, 700, 479},
        {"coming in from the left", -10, 20, 10, 40, true, 0, 30, 10, 40},
        {"across the whole picture", -100, 240, 2000, 240, true, 0, 240, 1439, 240},
        {"far below", 700, 1000, 700, 2000000000, false, 0, 0, 0, 0},
        {"just outside the right edge", 1440, 0, 1440, 479, false, 0, 0, 0, 0},
        {"outside, beside a corner", -5, 3, 3, -5, false, 0, 0, 0, 0},
        {"from inside to the int limit", 720, 240, 720, INT_MAX, true, 720, 240, 720, 479},
        {"between the int limits", INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 0, 0, 479, 479},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        int x0 = c.x0;
        int y0 = c.y0;
        int x1 = c.x1;
        int y1 = c.y1;
        ASSERT_EQ(clipSegment(kPictureWidth, kPictureHeight, x0, y0, x1, y1), c.inside);
        if (c.inside) {
            EXPECT_EQ(x0, c.cx0);
            EXPECT_EQ(y0, c.cy0);
            EXPECT_EQ(x1, c.cx1);
            EXPECT_EQ(y1, c.cy1);
        }
    }
}
