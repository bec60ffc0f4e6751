#include "core.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kScreenWidth = 640;   // pixels
constexpr int kScreenHeight = 480;  // pixels
constexpr int kUnit = 40;           // pixels, a sixteenth of the width

// Static storage, as the game's own core: zeroed before its constructor runs, which leaves
// `unit` alone.
Core staticCore;

}  // namespace

TEST(Core, ConstructedWithoutWindowOrRendererAndUnitZero) {
    EXPECT_EQ(staticCore.screenWidth, kScreenWidth);
    EXPECT_EQ(staticCore.screenHeight, kScreenHeight);
    EXPECT_EQ(staticCore.unit, 0);
    EXPECT_EQ(staticCore.window, nullptr);
    EXPECT_EQ(staticCore.renderer, nullptr);
}

// Under SDL's dummy driver: without a render-driver hint the accelerated request fails there,
// so init's fallback is what runs; with the hint naming the software renderer, SDL takes it
// for the first request. Either way the window is as asked and the renderer keeps vsync.
TEST(Core, InitOpensTheWindowAndFallsBackToTheSoftwareRenderer) {
    const char* const hints[] = {nullptr, "software"};
    for (const char* hint : hints) {
        SCOPED_TRACE(hint == nullptr ? "no render-driver hint" : hint);
        if (hint == nullptr) {
            unsetenv("SDL_RENDER_DRIVER");
            ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
            SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, kScreenWidth, kScreenHeight, 0);
            ASSERT_NE(probe, nullptr) << SDL_GetError();
            SDL_Renderer* accelerated =
                SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            EXPECT_EQ(accelerated, nullptr) << "this driver has an accelerated renderer";
            if (accelerated != nullptr) {
                SDL_DestroyRenderer(accelerated);
            }
            SDL_DestroyWindow(probe);
            SDL_Quit();
        } else {
            setenv("SDL_RENDER_DRIVER", hint, 1);
        }

        staticCore.init();
        ASSERT_NE(staticCore.window, nullptr);
        ASSERT_NE(staticCore.renderer, nullptr);
        EXPECT_EQ(staticCore.unit, kUnit);

        EXPECT_STREQ(SDL_GetWindowTitle(staticCore.window), "Platform Test!");
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(staticCore.window, &w, &h);
        EXPECT_EQ(w, kScreenWidth);
        EXPECT_EQ(h, kScreenHeight);
        EXPECT_NE(SDL_GetWindowFlags(staticCore.window) & SDL_WINDOW_SHOWN, 0u);

        SDL_Rect display{};
        ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(staticCore.window), &display), 0);
        int x = -1;
        int y = -1;
        SDL_GetWindowPosition(staticCore.window, &x, &y);
        EXPECT_EQ(x, display.x + (display.w - kScreenWidth) / 2);
        EXPECT_EQ(y, display.y + (display.h - kScreenHeight) / 2);

        EXPECT_EQ(SDL_GetRenderer(staticCore.window), staticCore.renderer);
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(staticCore.renderer, &info), 0) << SDL_GetError();
        EXPECT_STREQ(info.name, "software");
        EXPECT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u);
        EXPECT_NE(info.flags & SDL_RENDERER_PRESENTVSYNC, 0u);

        staticCore.close();
    }
}

TEST(Core, CloseClearsBothHandlesAndStopsVideo) {
    staticCore.init();
    ASSERT_NE(staticCore.window, nullptr);
    ASSERT_NE(staticCore.renderer, nullptr);
    staticCore.close();
    EXPECT_EQ(staticCore.window, nullptr);
    EXPECT_EQ(staticCore.renderer, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(staticCore.unit, kUnit);
}
