#pragma once

// Pictures as the tests see them: pixels in ARGB8888, read back from a renderer or a window,
// painted by a test as what should be shown, loaded from and saved as PNG.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

// An ARGB8888 value; opaque unless told otherwise.
constexpr std::uint32_t argb(int r, int g, int b, int a = 255) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Pixels as ARGB8888, row by row.
class Picture {
  public:
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture() = default;
    Picture(int width, int height, std::uint32_t fill)
        : width(width),
          height(height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    std::uint32_t at(int x, int y) const { return pixels[index(x, y, width)]; }
    // Pixels outside the picture are left alone.
    void set(int x, int y, std::uint32_t colour) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            pixels[index(x, y, width)] = colour;
        }
    }
    // Fills the part of `rect` that lies in the picture.
    void fill(SDL_Rect rect, std::uint32_t colour);

  private:
    static std::size_t index(int x, int y, int width) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

// The top-left `width` x `height` pixels of the renderer's target; an empty picture (and a
// test failure) when SDL cannot read them.
Picture readPicture(SDL_Renderer* renderer, int width, int height);

// Writes the picture as a PNG, alpha included.
::testing::AssertionResult savePng(const Picture& picture, const std::filesystem::path& path);

// The PNG's pixels, or nullopt with SDL_image's reason in `error`.
std::optional<Picture> loadPng(const std::filesystem::path& path, std::string* error);

}  // namespace support
