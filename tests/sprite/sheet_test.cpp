// The committed sprite sheet: the generator's own output, and drawn so that the player's
// collision box can be seen.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int kFrame = 40;  // pixels, one frame's width and height
constexpr int kNormal = 0;  // frames' left edges on the sheet, pixels
constexpr int kOverlay = 40;
constexpr int kPowered = 80;
constexpr int kEdgeRun = 10;            // opaque pixels each edge of the figure shows at least
constexpr double kPoweredChange = 0.5;  // share of the figure's pixels the powered frame recolours

// A sheet's pixels as RGBA bytes.
class Sheet {
  public:
    explicit Sheet(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
        if (loaded != nullptr) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Sheet() { SDL_FreeSurface(surface); }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    bool loaded() const { return surface != nullptr; }
    int width() const { return surface->w; }
    int height() const { return surface->h; }
    // Red, green, blue, alpha packed with red in the top byte.
    std::uint32_t at(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        const Uint8* p = row + 4 * x;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               p[3];
    }
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) & 0xFF); }

  private:
    SDL_Surface* surface = nullptr;
};

std::string committedSheet() {
    return std::string(PLATFORM_SOURCE_DIR) + "/textures/player.png";
}

TEST(SpriteSheet, IsWhatTheGeneratorDraws) {
    std::string folder = (std::filesystem::temp_directory_path() / "sheet-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string fresh = folder + "/player.png";
    const std::string command = std::string("'") + PLATFORM_MAKE_SPRITE + "' '" + fresh + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Sheet made(fresh);
    const Sheet committed(committedSheet());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(made.loaded() && committed.loaded());
    ASSERT_EQ(committed.width(), made.width());
    ASSERT_EQ(committed.height(), made.height());
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x) {
            ASSERT_EQ(committed.at(x, y), made.at(x, y))
                << "at (" << x << ", " << y << "): remake it with build/tools/make-sprite";
        }
    }
}

// The normal and the powered figure reach every edge of the 40 x 40 box with a run of opaque
// pixels, so nothing of the background shows between the player and a wall it touches.
TEST(SpriteSheet, FiguresReachAllFourEdgesOfTheirBox) {
    const Sheet sheet(committedSheet());
    ASSERT_TRUE(sheet.loaded());
    ASSERT_EQ(sheet.width(), 3 * kFrame);
    ASSERT_EQ(sheet.height(), kFrame);
    for (const int x0 : {kNormal, kPowered}) {
        SCOPED_TRACE("frame at x " + std::to_string(x0));
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int i = 0; i < kFrame; ++i) {
            top += sheet.alpha(x0 + i, 0) == 255;
            bottom += sheet.alpha(x0 + i, kFrame - 1) == 255;
            left += sheet.alpha(x0, i) == 255;
            right += sheet.alpha(x0 + kFrame - 1, i) == 255;
        }
        EXPECT_GE(top, kEdgeRun);
        EXPECT_GE(bottom, kEdgeRun);
        EXPECT_GE(left, kEdgeRun);
        EXPECT_GE(right, kEdgeRun);
    }
}

// The overlay reads the same whichever way the player runs: a mirror image of itself, and
// shown all round the box's edge.
TEST(SpriteSheet, OverlayIsSymmetricAndAllRound) {
    const Sheet sheet(committedSheet());
    ASSERT_TRUE(sheet.loaded());
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame / 2; ++x) {
            ASSERT_EQ(sheet.at(kOverlay + x, y), sheet.at(kOverlay + kFrame - 1 - x, y))
                << "at (" << x << ", " << y << ")";
        }
    }
    for (int i = 0; i < kFrame; ++i) {
        EXPECT_GT(sheet.alpha(kOverlay + i, 0), 0) << "top, x " << i;
        EXPECT_GT(sheet.alpha(kOverlay + i, kFrame - 1), 0) << "bottom, x " << i;
        EXPECT_GT(sheet.alpha(kOverlay, i), 0) << "left, y " << i;
        EXPECT_GT(sheet.alpha(kOverlay + kFrame - 1, i), 0) << "right, y " << i;
    }
}

TEST(SpriteSheet, PoweredFrameIsClearlyDifferent) {
    const Sheet sheet(committedSheet());
    ASSERT_TRUE(sheet.loaded());
    int figure = 0;
    int changed = 0;
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame; ++x) {
            if (sheet.alpha(kNormal + x, y) > 0) {
                ++figure;
                changed += sheet.at(kNormal + x, y) != sheet.at(kPowered + x, y);
            }
        }
    }
    ASSERT_GT(figure, 0);
    EXPECT_GE(changed, kPoweredChange * figure) << changed << " of " << figure << " pixels";
}

}  // namespace
