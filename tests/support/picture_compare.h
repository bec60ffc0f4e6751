#pragma once

// Comparing a picture with what it should show, pixel by pixel, and saying where they differ.

#include "picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// What a picture should show: an ARGB8888 colour per pixel, or kAnyColour where any will do.
class Expected {
  public:
    static constexpr std::int64_t kAnyColour = -1;

    int width = 0;
    int height = 0;
    std::vector<std::int64_t> pixels;

    Expected(int width, int height, std::uint32_t fill);
    explicit Expected(const Picture& picture);
    std::int64_t at(int x, int y) const;
    // Pixels outside the picture are left alone.
    void set(int x, int y, std::int64_t colour);
    void fill(SDL_Rect rect, std::int64_t colour);
};

// Empty when `actual` matches; otherwise how many pixels differ, their bounding box and the
// first few of them by place and colour.
std::string differences(const Picture& actual, const Expected& expected);

// Bounding box of the pixels that differ; w is 0 when nothing differs.
SDL_Rect differingBox(const Picture& actual, const Expected& expected);

// For EXPECT_TRUE: the pictures are the same, or what `differences` says.
::testing::AssertionResult samePicture(const Picture& actual, const Expected& expected);
::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected);

}  // namespace support
