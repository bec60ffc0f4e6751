/*
 * Compares a picture with an expectation that may leave some pixels open, and words the result for
 * a failed test. Expected colours are held in 64 bits, which leaves room for a wildcard outside
 * the 32-bit colour range. One per-pixel test decides what counts as different, and both the
 * bounding box and the message build on it. Sizes are compared first, since the pixel loops run
 * over the actual picture's size and index the expectation with the same coordinates.
 */
#include "picture_compare.h"

#include <algorithm>
#include <cstdio>

namespace support {

constexpr int kDiffsShown = 8;  // differing pixels named in a failed comparison

namespace {

std::size_t index(int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

// Eight digits at least, so a colour with zero alpha keeps its leading zeros: 0x00FF0000 prints as
// 00FF0000. The buffer has room for the 16 digits of a full 64-bit value.
std::string hexColour(std::int64_t colour) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(colour));
    return text;
}

// The actual colour widens to a non-negative 64-bit value, so opaque white, 0xFFFFFFFF, is
// 4294967295 here and cannot be mistaken for kAnyColour, which is -1.
bool differs(const Picture& actual, const Expected& expected, int x, int y) {
    const std::int64_t want = expected.at(x, y);
    return want != Expected::kAnyColour && want != actual.at(x, y);
}

}  // namespace

Expected::Expected(int width, int height, std::uint32_t fill)
    : width(width),
      height(height),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

Expected::Expected(const Picture& picture)
    : width(picture.width),
      height(picture.height),
      pixels(picture.pixels.begin(), picture.pixels.end()) {}

std::int64_t Expected::at(int x, int y) const {
    return pixels[index(x, y, width)];
}

void Expected::set(int x, int y, std::int64_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
        pixels[index(x, y, width)] = colour;
    }
}

// Needs no clipping of its own because set() drops coordinates outside. Filling with kAnyColour
// exempts a region from the comparison.
void Expected::fill(SDL_Rect rect, std::int64_t colour) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            set(x, y, colour);
        }
    }
}

// Both pictures must have the same size; differences() checks that before it calls this. The
// minima start past the last pixel and the maxima at -1, so the first difference sets all four,
// and a maxX still at -1 means there was none.
SDL_Rect differingBox(const Picture& actual, const Expected& expected) {
    int minX = actual.width;
    int minY = actual.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (differs(actual, expected, x, y)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    // Both corners are inclusive, hence the + 1: differences at (2, 1) and (5, 3) give the box {2,
    // 1, 4, 3}.
    return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

std::string differences(const Picture& actual, const Expected& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
               ", expected " + std::to_string(expected.width) + " x " +
               std::to_string(expected.height);
    }
    long count = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (!differs(actual, expected, x, y)) {
                continue;
            }
            // Only the text stops after kDiffsShown pixels; the count goes on, so the message
            // gives the full total.
            if (count < kDiffsShown) {
                first += " (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                         hexColour(actual.at(x, y)) + ", expected " + hexColour(expected.at(x, y)) +
                         ";";
            }
            ++count;
        }
    }
    if (count == 0) {
        return "";
    }
    const SDL_Rect box = differingBox(actual, expected);
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.x) + ", " +
           std::to_string(box.y) + ", " + std::to_string(box.w) + ", " + std::to_string(box.h) +
           "):" + first;
}

::testing::AssertionResult samePicture(const Picture& actual, const Expected& expected) {
    const std::string wrong = differences(actual, expected);
    if (wrong.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong;
}

::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected) {
    return samePicture(actual, Expected(expected));
}

}  // namespace support
