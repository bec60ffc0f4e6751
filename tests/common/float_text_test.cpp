#include "common/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The formatter gives printf's "%.9g" text exactly: the same digits, the same rounding of a
// tie, the same switch between fixed and exponent form, the same signs of zero, infinities and
// NaNs.
TEST(FloatText, FormatsFloatsAsPrintfDoes) {
    std::vector<float> values = {
        0.0f, -0.0f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        0x1.fffffcp-127f,  // the largest subnormal
        1e-5f, 1e-4f, 0.0001f, 123456789.0f, 999999999.0f, 1e9f, 99999.9961f, 12.8000002f,
        // Exactly half way between two nine-digit texts: 1000000625 and
        // 1000001875 sixteenths, which go to the even last digit.
        100000.0625f, 100000.1875f, -100000.0625f};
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
    // Every subnormal's first thousand, where the digits come from the fewest bits.
    for (std::uint32_t bits = 1; bits <= 1000; ++bits) {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    // And two million bit patterns of every kind, from a fixed seed.
    std::mt19937 random(12345);
    for (int i = 0; i < 2000000; ++i) {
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
        const char* end = formatFloat(value, actual);
        const std::string got(actual, static_cast<std::size_t>(end - actual));
        if (got != std::string(expected, static_cast<std::size_t>(length)) && ++mismatches <= 10) {
            ADD_FAILURE() << "for " << expected << " the formatter gives " << got;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
