#pragma once

// What the in-process drawing tests share: a hidden window with SDL's software renderer, and
// pictures of the window's size read back from it.

#include <SDL.h>
#include <gtest/gtest.h>

#include "picture.h"
#include "picture_compare.h"
#include "temp_folder.h"

namespace render {

constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels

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

// Sets the draw colour from an ARGB8888 value and clears the whole target with it.
inline void clearTo(SDL_Renderer* renderer, Uint32 argb) {
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                           static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
    SDL_RenderClear(renderer);
}

using support::Picture;
using support::samePicture;
using support::TempFolder;

// A picture of the window's size, filled with `background`.
inline Picture windowPicture(Uint32 background) {
    return Picture(kWindowWidth, kWindowHeight, background);
}

// The whole window as the renderer holds it now.
inline Picture readWindow(SDL_Renderer* renderer) {
    return support::readPicture(renderer, kWindowWidth, kWindowHeight);
}

}  // namespace render
