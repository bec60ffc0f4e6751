#pragma once

// What the in-process drawing tests share: a hidden window with SDL's software renderer, a
// private temporary folder, and pictures in ARGB8888 that are read back from the renderer,
// painted as expectations, compared pixel by pixel, or saved as PNG sprite sheets.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace render {

constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
constexpr int kDiffsShown = 8;      // differing pixels named in a failed comparison

// The video system, a hidden 640 x 480 window and a software renderer, alive as long as this.
// A test may destroy the renderer itself, as long as it leaves nullptr in the slot.
class TestWindow {
  public:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    TestWindow() {
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window =
            SDL_CreateWindow("in-process test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             kWindowWidth, kWindowHeight, SDL_WINDOW_HIDDEN);
        EXPECT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        EXPECT_NE(renderer, nullptr) << SDL_GetError();
    }
    ~TestWindow() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
};

// A new folder under the system's temporary folder, removed with all it holds. `path` stays
// empty if the folder could not be made.
class TempFolder {
  public:
    std::filesystem::path path;

    explicit TempFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "no temporary folder for " << prefix;
        if (made != nullptr) {
            path = made;
        }
    }
    ~TempFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Sets the draw colour from an ARGB8888 value and clears the whole target with it.
inline void clearTo(SDL_Renderer* renderer, Uint32 argb) {
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
    SDL_RenderClear(renderer);
}

inline std::string hex(Uint32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// An ARGB8888 picture, by default the window's size: read back from a renderer, painted by a
// test as what a frame should draw, or painted as a sprite sheet and saved.
class Picture {
  public:
    explicit Picture(Uint32 background, int width = kWindowWidth, int height = kWindowHeight)
        : width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width * height), background) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Uint32 at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Uint32 colour) { pixels_[index(x, y)] = colour; }

    // Fills the part of `rect` that lies in the picture.
    void fill(SDL_Rect rect, Uint32 colour) {
        const int x0 = std::max(rect.x, 0);
        const int y0 = std::max(rect.y, 0);
        const int x1 = std::min(rect.x + rect.w, width_);
        const int y1 = std::min(rect.y + rect.h, height_);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                set(x, y, colour);
            }
        }
    }

    // Replaces the pixels with the renderer's, from the top left corner of its target.
    void read(SDL_Renderer* renderer) {
        const SDL_Rect area{0, 0, width_, height_};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels_.data(),
                                       width_ * static_cast<int>(sizeof(Uint32))),
                  0)
            << SDL_GetError();
    }

    // Writes the picture as a PNG, alpha included.
    ::testing::AssertionResult savePng(const std::string& path) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels_.data(), width_, height_, 32, width_ * static_cast<int>(sizeof(Uint32)),
            SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr) {
            return ::testing::AssertionFailure()
                   << "no surface for " << path << ": " << SDL_GetError();
        }
        const int saved = IMG_SavePNG(surface, path.c_str());
        SDL_FreeSurface(surface);
        if (saved != 0) {
            return ::testing::AssertionFailure()
                   << "cannot save " << path << ": " << IMG_GetError();
        }
        return ::testing::AssertionSuccess();
    }

  private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }

    int width_;
    int height_;
    std::vector<Uint32> pixels_;
};

// The whole window as the renderer holds it now.
inline Picture readWindow(SDL_Renderer* renderer) {
    Picture picture(0);
    picture.read(renderer);
    return picture;
}

// For EXPECT_TRUE: how many pixels differ, and the first few by place and colour, so a
// sprite in the wrong place or of the wrong colour is named.
inline ::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected) {
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        return ::testing::AssertionFailure()
               << "the picture is " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height();
    }
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.at(x, y) == expected.at(x, y)) {
                continue;
            }
            if (differing < kDiffsShown) {
                first << " (" << x << ", " << y << ") is " << hex(actual.at(x, y)) << ", expected "
                      << hex(expected.at(x, y)) << ";";
            }
            ++differing;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first.str();
}

}  // namespace render
