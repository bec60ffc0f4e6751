/*
 * Moves pixels between SDL and the tests' own picture type, always as ARGB8888 with one 32-bit
 * value per pixel. Rows in a picture are packed without padding, so its pitch is the width times
 * four bytes, while an SDL surface may use longer rows. SDL failures come back as an empty picture
 * with a recorded test failure, an assertion result or an error string, and surfaces are freed on
 * each path.
 */
#include "picture.h"

#include <SDL_image.h>

#include <algorithm>

namespace support {

constexpr int kBytesPerPixel = 4;  // bytes of one ARGB8888 pixel

// Clips the rectangle once, up front: x1 and y1 are exclusive. In a picture 4 wide, a rect with x
// -2 and w 5 gives x0 = 0 and x1 = 3, so columns 0 to 2 are painted. A rect wholly outside leaves
// the loops without a turn.
void Picture::fill(SDL_Rect rect, std::uint32_t colour) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, width);
    const int y1 = std::min(rect.y + rect.h, height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            set(x, y, colour);
        }
    }
}

Picture readPicture(SDL_Renderer* renderer, int width, int height) {
    Picture picture(width, height, 0);
    const SDL_Rect area{0, 0, width, height};
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(),
                             width * kBytesPerPixel) != 0) {
        ADD_FAILURE() << "cannot read the renderer's pixels: " << SDL_GetError();
        return Picture();
    }
    return picture;
}

::testing::AssertionResult savePng(const Picture& picture, const std::filesystem::path& path) {
    // SDL wants writable pixels even though it only reads them here.
    std::vector<std::uint32_t> pixels = picture.pixels;
    // The surface borrows the vector's memory instead of copying it, so `pixels` has to outlive
    // the surface; SDL_FreeSurface leaves such memory to its owner.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), picture.width, picture.height, 32, picture.width * kBytesPerPixel,
        SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return ::testing::AssertionFailure() << "no surface for " << path << ": " << SDL_GetError();
    }
    const int saved = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (saved != 0) {
        return ::testing::AssertionFailure() << "cannot save " << path << ": " << IMG_GetError();
    }
    return ::testing::AssertionSuccess();
}

std::optional<Picture> loadPng(const std::filesystem::path& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        *error = IMG_GetError();
        return std::nullopt;
    }
    // Conversion makes a new surface, whatever format the file had, so the loaded one can go at
    // once, before the result is even checked.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        *error = SDL_GetError();
        return std::nullopt;
    }
    Picture picture(converted->w, converted->h, 0);
    for (int y = 0; y < converted->h; ++y) {
        // Rows are found through the pitch, counted in bytes, because SDL may pad them; one copy
        // of the whole block would then shift each row after the first.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(converted->pixels) + y * converted->pitch);
        std::copy(row, row + converted->w, picture.pixels.begin() + y * converted->w);
    }
    SDL_FreeSurface(converted);
    return picture;
}

}  // namespace support
