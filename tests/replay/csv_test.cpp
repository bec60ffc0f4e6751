#include "common/csv.h"
#include "common/script.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(ReplayCsv, FormatsARow) {
    const FrameRow row{61,    kKeyJump, 100,   392,   0.0f, 0x1.e73334p+8f,
                       false, false,    false, false, 0,    0};
    char text[kCsvRowCapacity];
    const std::size_t length = formatRow(row, text);
    EXPECT_EQ(std::string(text, length), "61,J,100,392,0,487.200012,0,0,0,0,0,0\n");
    EXPECT_EQ(text[length], '\0');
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
