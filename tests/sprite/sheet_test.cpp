// The committed sprite sheet: the generator's own output, and drawn so that the player's
// collision box can be seen.
#include "child.h"
#include "picture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr int kFrame = 40;  // pixels, one frame's width and height
constexpr int kNormal = 0;  // frames' left edges on the sheet, pixels
constexpr int kOverlay = 40;
constexpr int kPowered = 80;
constexpr int kEdgeRun = 10;            // opaque pixels each edge of the figure shows at least
constexpr double kPoweredChange = 0.5;  // share of the figure's pixels the powered frame recolours
constexpr support::Millis kRunTimeout{10000};

int alpha(const support::Picture& sheet, int x, int y) {
    return static_cast<int>(sheet.at(x, y) >> 24);
}

// The committed sheet's pixels; the test fails when it cannot be read.
std::optional<support::Picture> committedSheet() {
    std::string error;
    std::optional<support::Picture> sheet =
        support::loadPng(std::string(PLATFORM_SOURCE_DIR) + "/textures/player.png", &error);
    EXPECT_TRUE(sheet.has_value()) << error;
    return sheet;
}

TEST(SpriteSheet, IsWhatTheGeneratorDraws) {
    const support::TempFolder folder("sheet");
    ASSERT_FALSE(folder.path.empty());
    support::Child child;
    ASSERT_TRUE(child.start({PLATFORM_MAKE_SPRITE, "player.png"}, {}, folder.path));
    const std::optional<int> status = child.waitExit(kRunTimeout);
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << support::describeStatus(status) << ": " << child.err();
    std::string error;
    const std::optional<support::Picture> made =
        support::loadPng(folder.file("player.png"), &error);
    ASSERT_TRUE(made.has_value()) << error;
    const std::optional<support::Picture> committed = committedSheet();
    ASSERT_TRUE(committed.has_value());
    ASSERT_EQ(committed->width, made->width);
    ASSERT_EQ(committed->height, made->height);
    for (int y = 0; y < made->height; ++y) {
        for (int x = 0; x < made->width; ++x) {
            ASSERT_EQ(committed->at(x, y), made->at(x, y))
                << "at (" << x << ", " << y << "): remake it with build/tools/make-sprite";
        }
    }
}

// The normal and the powered figure reach every edge of the 40 x 40 box with a run of opaque
// pixels, so nothing of the background shows between the player and a wall it touches.
TEST(SpriteSheet, FiguresReachAllFourEdgesOfTheirBox) {
    const std::optional<support::Picture> loaded = committedSheet();
    ASSERT_TRUE(loaded.has_value());
    const support::Picture& sheet = *loaded;
    ASSERT_EQ(sheet.width, 3 * kFrame);
    ASSERT_EQ(sheet.height, kFrame);
    for (const int x0 : {kNormal, kPowered}) {
        SCOPED_TRACE("frame at x " + std::to_string(x0));
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int i = 0; i < kFrame; ++i) {
            top += alpha(sheet, x0 + i, 0) == 255;
            bottom += alpha(sheet, x0 + i, kFrame - 1) == 255;
            left += alpha(sheet, x0, i) == 255;
            right += alpha(sheet, x0 + kFrame - 1, i) == 255;
        }
        EXPECT_GE(top, kEdgeRun);
        EXPECT_GE(bottom, kEdgeRun);
        EXPECT_GE(left, kEdgeRun);
        EXPECT_GE(right, kEdgeRun);
    }
}

// The overlay reads the same whichever way the player runs: a mirror image of itself, and
// shown all round the box's edge.
TEST(SpriteSheet, OverlayIsSymmetricAndAllRound) {
    const std::optional<support::Picture> loaded = committedSheet();
    ASSERT_TRUE(loaded.has_value());
    const support::Picture& sheet = *loaded;
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame / 2; ++x) {
            ASSERT_EQ(sheet.at(kOverlay + x, y), sheet.at(kOverlay + kFrame - 1 - x, y))
                << "at (" << x << ", " << y << ")";
        }
    }
    for (int i = 0; i < kFrame; ++i) {
        EXPECT_GT(alpha(sheet, kOverlay + i, 0), 0) << "top, x " << i;
        EXPECT_GT(alpha(sheet, kOverlay + i, kFrame - 1), 0) << "bottom, x " << i;
        EXPECT_GT(alpha(sheet, kOverlay, i), 0) << "left, y " << i;
        EXPECT_GT(alpha(sheet, kOverlay + kFrame - 1, i), 0) << "right, y " << i;
    }
}

TEST(SpriteSheet, PoweredFrameIsClearlyDifferent) {
    const std::optional<support::Picture> loaded = committedSheet();
    ASSERT_TRUE(loaded.has_value());
    const support::Picture& sheet = *loaded;
    int figure = 0;
    int changed = 0;
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame; ++x) {
            if (alpha(sheet, kNormal + x, y) > 0) {
                ++figure;
                changed += sheet.at(kNormal + x, y) != sheet.at(kPowered + x, y);
            }
        }
    }
    ASSERT_GT(figure, 0);
    EXPECT_GE(changed, kPoweredChange * figure) << changed << " of " << figure << " pixels";
}

}  // namespace
