#include "csv.h"
#include "script.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The formatter gives printf's "%.9g" text exactly: the same digits, the same switch between
// fixed and exponent form, the same signs of zero, infinities and NaNs.
TEST(ReplayCsv, FormatsFloatsAsPrintfDoes) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 0x1.fffffcp-127f,  // the largest subnormal
                                 1e-5f,
                                 1e-4f,
                                 0.0001f,
                                 123456789.0f,
                                 999999999.0f,
                                 1e9f,
                                 99999.9961f,
                                 12.8000002f};
    // Around every power of two and of ten, where the form and the digit count change.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float power = std::ldexp(1.0f, exponent);
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0f));
        values.push_back(-std::nextafter(power, std::numeric_limits<float>::infinity()));
    }
    for (int exponent = -45; exponent <= 38; ++exponent) {
        const float power = std::pow(10.0f, static_cast<float>(exponent));
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0f));
        values.push_back(std::nextafter(power, std::numeric_limits<float>::infinity()));
    }
    // And a million bit patterns of every kind, from a fixed seed.
    std::mt19937 random(12345);
    for (int i = 0; i < 1000000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    int mismatches = 0;
    for (const float value : values) {
        char expected[64];
        const int length =
            std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(value));
        char actual[kFloatTextCapacity];
        const char* end = formatFloat(value, actual, actual + sizeof actual);
        const std::string got(actual, static_cast<std::size_t>(end - actual));
        if (got != std::string(expected, static_cast<std::size_t>(length)) && ++mismatches <= 10) {
            ADD_FAILURE() << "for " << expected << " the formatter gives " << got;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
