#include "csv.h"
#include "path_picture.h"
#include "script.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

constexpr int kPictureWidth = 1440;  // pixels
constexpr int kPictureHeight = 480;  // pixels

namespace {

struct GoodLine {
    const char* text;
    std::int64_t count;
    unsigned keys;
    const char* names;
};

}  // namespace

TEST(ReplayScript, ReadsGoodLines) {
    const GoodLine cases[] = {
        {"60 -", 60, 0, "-"},
        {"1 L", 1, kKeyLeft, "L"},
        {"30 RS", 30, kKeyRight | kKeySprint, "RS"},
        {"5 SJRL", 5, kKeyLeft | kKeyRight | kKeyJump | kKeySprint, "LRJS"},
        {"7 JR", 7, kKeyRight | kKeyJump, "RJ"},
        {"  \t12\t \tJ  ", 12, kKeyJump, "J"},
        {"100000000 -", 100000000, 0, "-"},
        {"0009 S", 9, kKeySprint, "S"},
        {"3 LR # both arrows", 3, kKeyLeft | kKeyRight, "LR"},
        {"4 R#no space before the comment", 4, kKeyRight, "R"},
        {"2 J\r", 2, kKeyJump, "J"},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        KeyRun run{};
        std::string message;
        ASSERT_EQ(parseLine(c.text, run, message), LineKind::kRun) << message;
        EXPECT_EQ(run.count, c.count);
        EXPECT_EQ(run.keys, c.keys);
        EXPECT_EQ(keyNames(run.keys), c.names);
    }
}

TEST(ReplayScript, SkipsBlankAndCommentLines) {
    for (const char* text : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        SCOPED_TRACE(text);
        KeyRun run{};
        std::string message;
        EXPECT_EQ(parseLine(text, run, message), LineKind::kBlank);
    }
}

TEST(ReplayScript, CountsEveryLineWhenNamingABadOne) {
    std::istringstream script("# header\n\n10 R\n   \n5 -\n3 X\n4 L\n");
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_FALSE(parseScript(script, runs, error));
    EXPECT_EQ(error.line, 6);
    EXPECT_EQ(error.message, "unknown key 'X' (keys are L, R, J, S, or - for none)");
}

TEST(ReplayScript, KeepsTheRunsInOrder) {
    std::istringstream script("60 -\n\n1 RJS # take off\n129 RS");
    std::vector<KeyRun> runs;
    ScriptError error{};
    ASSERT_TRUE(parseScript(script, runs, error));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].count, 60);
    EXPECT_EQ(runs[0].keys, 0u);
    EXPECT_EQ(runs[1].count, 1);
    EXPECT_EQ(runs[1].keys, kKeyRight | kKeyJump | kKeySprint);
    EXPECT_EQ(runs[2].count, 129);
    EXPECT_EQ(runs[2].keys, kKeyRight | kKeySprint);
}

TEST(ReplayCsv, FormatsARow) {
    const FrameRow row{61,    kKeyJump, 100,   392,   0.0f, 0x1.e73334p+8f,
                       false, false,    false, false, 0,    0};
    char text[kCsvRowCapacity];
    const std::size_t length = formatRow(row, text);
    EXPECT_EQ(std::string(text, length), "61,J,100,392,0,487.200012,0,0,0,0,0,0\n");
}

TEST(ReplayCsv, FitsTheWidestRow) {
    const FrameRow row{INT64_MAX,
                       kKeyLeft | kKeyRight | kKeyJump | kKeySprint,
                       INT_MIN,
                       INT_MIN,
                       -0x1.fffffep+127f,
                       -0x1.fffffcp-127f,
                       true,
                       true,
                       true,
                       true,
                       INT_MIN,
                       INT_MIN};
    char text[kCsvRowCapacity];
    const std::size_t length = formatRow(row, text);
    EXPECT_EQ(std::string(text, length),
              "9223372036854775807,LRJS,-2147483648,-2147483648,-3.40282347e+38,"
              "-1.17549421e-38,1,1,1,1,-2147483648,-2147483648\n");
}

// The velocities are printed so that reading them back gives the same float, bit for bit.
TEST(ReplayCsv, VelocitiesReadBackExactly) {
    const float values[] = {0.0f,           -0.0f,
                            0x1.e73334p+8f, 0x1.9999ap-1f,
                            0x1.000002p+0f, 0x1.fffffep+127f,
                            0x1p-149f,      -0x1.8000040p+7f,
                            0x1.99999ap+3f, -0x1.3fe3f6p+20f};
    for (const float value : values) {
        const FrameRow row{1, 0, 0, 0, value, -value, false, false, false, false, 0, 0};
        char text[kCsvRowCapacity];
        formatRow(row, text);
        // Fields 5 and 6, after the fourth comma.
        const char* field = text;
        for (int comma = 0; comma < 4; ++comma) {
            field = std::strchr(field, ',') + 1;
        }
        char* end = nullptr;
        const float velX = std::strtof(field, &end);
        const float velY = std::strtof(end + 1, nullptr);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::memcmp(&velX, &value, sizeof value), 0);
        const float negated = -value;
        EXPECT_EQ(std::memcmp(&velY, &negated, sizeof value), 0);
    }
}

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
