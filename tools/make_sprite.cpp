// Draws the player's sprite sheet, textures/player.png: three 40 × 40 frames side by side,
// normal, overlay (speed lines on a transparent ground, drawn over the others) and powered.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

constexpr int kFrame = 40;  // pixels, the player's width and height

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

}  // namespace

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : "textures/player.png";
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, 3 * kFrame, kFrame, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        std::fprintf(stderr, "make-sprite: %s\n", SDL_GetError());
        return 1;
    }
    fill(sheet, 0, 0, 3 * kFrame, kFrame, Colour{0, 0, 0, 0});
    drawCharacter(sheet, 0, Colour{250, 200, 160, 255}, Colour{200, 40, 40, 255},
                  Colour{60, 60, 200, 255});
    drawOverlay(sheet, kFrame);
    drawCharacter(sheet, 2 * kFrame, Colour{255, 220, 120, 255}, Colour{250, 160, 0, 255},
                  Colour{255, 255, 255, 255});
    const int status = IMG_SavePNG(sheet, path);
    SDL_FreeSurface(sheet);
    if (status != 0) {
        std::fprintf(stderr, "make-sprite: cannot write %s: %s\n", path, IMG_GetError());
        return 1;
    }
    return 0;
}
