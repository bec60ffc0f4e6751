// Draws the player's sprite sheet, textures/player.png: three 40 × 40 frames side by side,
// normal, overlay (speed lines on a transparent ground, drawn over the others) and powered.
#include <SDL.h>
#include <SDL_image.h>

#include "constants.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

constexpr int kSheetFrames = 3;  // normal, overlay, powered, side by side
constexpr int kFrame = kPlayerSize;

namespace {

struct Colour {
    Uint8 r, g, b, a;
};

void fill(SDL_Surface* sheet, int x, int y, int w, int h, Colour c) {
    SDL_Rect area{x, y, w, h};
    SDL_FillRect(sheet, &area, SDL_MapRGBA(sheet->format, c.r, c.g, c.b, c.a));
}

// A small figure: head, eyes, body, belt and boots, in a frame whose left edge is at `x0`.
void drawCharacter(SDL_Surface* sheet, int x0, Colour skin, Colour suit, Colour trim) {
    const Colour outline{20, 20, 30, 255};
    const Colour eye{255, 255, 255, 255};
    fill(sheet, x0 + 11, 3, 18, 15, outline);
    fill(sheet, x0 + 12, 4, 16, 13, skin);
    fill(sheet, x0 + 15, 8, 3, 4, eye);
    fill(sheet, x0 + 23, 8, 3, 4, eye);
    fill(sheet, x0 + 16, 9, 2, 2, outline);
    fill(sheet, x0 + 24, 9, 2, 2, outline);
    fill(sheet, x0 + 7, 18, 26, 15, outline);
    fill(sheet, x0 + 8, 19, 24, 13, suit);
    fill(sheet, x0 + 8, 26, 24, 3, trim);
    fill(sheet, x0 + 9, 33, 9, 7, outline);
    fill(sheet, x0 + 22, 33, 9, 7, outline);
    fill(sheet, x0 + 10, 34, 7, 5, trim);
    fill(sheet, x0 + 23, 34, 7, 5, trim);
}

// Speed lines trailing on the left and a rim of light, mostly transparent.
void drawOverlay(SDL_Surface* sheet, int x0) {
    const Colour line{255, 255, 255, 200};
    const Colour glow{255, 240, 120, 120};
    fill(sheet, x0 + 0, 12, 6, 2, line);
    fill(sheet, x0 + 1, 20, 5, 2, line);
    fill(sheet, x0 + 0, 28, 6, 2, line);
    fill(sheet, x0 + 34, 2, 4, 1, glow);
    fill(sheet, x0 + 36, 3, 2, 3, glow);
}

void drawSheet(SDL_Surface* sheet) {
    fill(sheet, 0, 0, 3 * kFrame, kFrame, Colour{0, 0, 0, 0});
    drawCharacter(sheet, 0, Colour{250, 200, 160, 255}, Colour{200, 40, 40, 255},
                  Colour{60, 60, 200, 255});
    drawOverlay(sheet, kFrame);
    drawCharacter(sheet, 2 * kFrame, Colour{255, 220, 120, 255}, Colour{250, 160, 0, 255},
                  Colour{255, 255, 255, 255});
}

// Writes the sheet to a temporary file beside `path` and renames it into place, so a failed
// write leaves no partial sheet and never harms an existing one. Returns the failure or null.
const char* savePng(SDL_Surface* sheet, const std::string& path) {
    // The rename would replace a device, a pipe or a link itself rather than write to it.
    struct stat existing;
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return "not a regular file";
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        std::remove(temp.c_str());
        return std::strerror(error);
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_FALSE);
    const bool encoded = stream != nullptr && IMG_SavePNG_RW(sheet, stream, 1) == 0;
    const bool flushed = encoded && std::fflush(file) == 0 && std::ferror(file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!encoded || !flushed || !closed) {
        std::remove(temp.c_str());
        if (!encoded) {
            return IMG_GetError();
        }
        return std::strerror(flushed ? closeError : writeError);
    }
    // mkstemp made the file readable by its owner only; a sheet is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(temp.c_str(), 0666 & ~mask) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        std::remove(temp.c_str());
        return std::strerror(failure);
    }
    return nullptr;
}

void printUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: make-sprite [FILE]\n"
                 "Draws the player's sprite sheet (normal, overlay and powered frames, %d x %d "
                 "each) into FILE, %s when omitted.\n",
                 kPlayerSize, kPlayerSize, kSpriteSheet);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    // An argument starting with '-' is taken for a mistyped option, not for a file name.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        if (argc == 2) {
            std::fprintf(stderr, "make-sprite: unknown option %s\n", argv[1]);
        } else {
            std::fprintf(stderr, "make-sprite: one file name at most\n");
        }
        printUsage(stderr);
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : kSpriteSheet;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetFrames * kPlayerSize, kPlayerSize,
                                                        32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        std::fprintf(stderr, "make-sprite: %s\n", SDL_GetError());
        return 1;
    }
    drawSheet(sheet);
    const char* failure = savePng(sheet, path);
    SDL_FreeSurface(sheet);
    if (failure != nullptr) {
        std::fprintf(stderr, "make-sprite: cannot write %s: %s\n", path.c_str(), failure);
        return 1;
    }
    return 0;
}
