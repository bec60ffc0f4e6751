// Draws the player's sprite sheet, textures/player.png: three 40 × 40 frames side by side,
// normal, overlay (a glow and speed lines on a transparent ground, drawn over the others) and
// powered.
#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/png_file.h"
#include "common/tool_start.h"
#include "constants.h"

#include <SDL.h>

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

// Box coordinates below are pixels within one 40 x 40 frame, its top-left corner at (0, 0).

// The figure fills its box: helmet to the top edge, hands to the side edges, boots to the
// bottom edge, so a player standing against a wall is seen touching it.
void drawCharacter(SDL_Surface* sheet, int x0, Colour skin, Colour suit, Colour trim) {
    const Colour outline{20, 20, 30, 255};
    const Colour eye{255, 255, 255, 255};
    // Head, with a band of trim for the helmet's rim.
    fill(sheet, x0 + 9, 0, 22, 16, outline);
    fill(sheet, x0 + 10, 1, 20, 14, skin);
    fill(sheet, x0 + 10, 1, 20, 3, trim);
    fill(sheet, x0 + 13, 6, 3, 4, eye);
    fill(sheet, x0 + 24, 6, 3, 4, eye);
    fill(sheet, x0 + 14, 7, 2, 2, outline);
    fill(sheet, x0 + 24, 7, 2, 2, outline);
    fill(sheet, x0 + 17, 11, 6, 1, outline);
    // Arms from edge to edge, hands at the bottom of them.
    fill(sheet, x0 + 0, 16, kFrame, 14, outline);
    fill(sheet, x0 + 1, 17, 4, 11, suit);
    fill(sheet, x0 + 35, 17, 4, 11, suit);
    fill(sheet, x0 + 1, 25, 4, 4, skin);
    fill(sheet, x0 + 35, 25, 4, 4, skin);
    // Body and belt.
    fill(sheet, x0 + 5, 15, 30, 16, outline);
    fill(sheet, x0 + 6, 16, 28, 14, suit);
    fill(sheet, x0 + 6, 24, 28, 3, trim);
    // Legs and boots down to the bottom edge.
    fill(sheet, x0 + 6, 30, 13, 10, outline);
    fill(sheet, x0 + 21, 30, 13, 10, outline);
    fill(sheet, x0 + 7, 31, 11, 4, suit);
    fill(sheet, x0 + 22, 31, 11, 4, suit);
    fill(sheet, x0 + 7, 35, 11, 4, trim);
    fill(sheet, x0 + 22, 35, 11, 4, trim);
}

// The powered figure's emblem: a diamond on the chest.
void drawEmblem(SDL_Surface* sheet, int x0, Colour colour) {
    fill(sheet, x0 + 19, 17, 2, 1, colour);
    fill(sheet, x0 + 18, 18, 4, 1, colour);
    fill(sheet, x0 + 17, 19, 6, 2, colour);
    fill(sheet, x0 + 18, 21, 4, 1, colour);
    fill(sheet, x0 + 19, 22, 2, 1, colour);
}

// A one-pixel ring `inset` pixels inside the frame's edges.
void drawRing(SDL_Surface* sheet, int x0, int inset, Colour colour) {
    const int span = kFrame - 2 * inset;
    fill(sheet, x0 + inset, inset, span, 1, colour);
    fill(sheet, x0 + inset, kFrame - 1 - inset, span, 1, colour);
    fill(sheet, x0 + inset, inset + 1, 1, span - 2, colour);
    fill(sheet, x0 + kFrame - 1 - inset, inset + 1, 1, span - 2, colour);
}

// Drawn over the figure while it sprints or is powered: a glow all round the box, fading
// inwards, and speed lines on both sides, so it reads the same running either way.
void drawOverlay(SDL_Surface* sheet, int x0) {
    drawRing(sheet, x0, 0, Colour{255, 240, 120, 230});
    drawRing(sheet, x0, 1, Colour{255, 240, 120, 140});
    drawRing(sheet, x0, 2, Colour{255, 240, 120, 60});
    const Colour line{255, 255, 255, 170};
    for (const int y : {11, 19, 33}) {
        fill(sheet, x0 + 3, y, 5, 2, line);
        fill(sheet, x0 + kFrame - 8, y, 5, 2, line);
    }
}

void drawSheet(SDL_Surface* sheet) {
    fill(sheet, 0, 0, kSheetFrames * kFrame, kFrame, Colour{0, 0, 0, 0});
    drawCharacter(sheet, 0, Colour{250, 200, 160, 255}, Colour{200, 40, 40, 255},
                  Colour{60, 60, 200, 255});
    drawOverlay(sheet, kFrame);
    drawCharacter(sheet, 2 * kFrame, Colour{255, 235, 150, 255}, Colour{245, 165, 0, 255},
                  Colour{255, 255, 255, 255});
    drawEmblem(sheet, 2 * kFrame, Colour{255, 255, 255, 255});
}

constexpr OptionEntry<SharedOptions> kOptions[] = {kHelpOption<SharedOptions>,
                                                   kVersionOption<SharedOptions>};

std::string usage() {
    return "Usage: make-sprite [OPTION]... [FILE]\n"
           "\n"
           "Draws the player's sprite sheet (normal, overlay and powered frames, " +
           std::to_string(kPlayerSize) + " x " + std::to_string(kPlayerSize) +
           " each) into FILE,\n" + kSpriteSheet + " when omitted.\n\n" + optionLines(kOptions) +
           "\n" + kExitStatusHelp;
}

int makeSprite(int argc, char** argv) {
    SharedOptions options;
    std::string error;
    if (!parseOptions(argc, argv, kOptions, options, error, "file name")) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(usage());
    }
    if (options.version) {
        return printVersion();
    }
    if (options.script == "-") {
        return fail(kExitBadInput, "the sheet is written to a file, not to standard output (-)");
    }
    const std::string path = options.script.empty() ? kSpriteSheet : options.script;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetFrames * kPlayerSize, kPlayerSize,
                                                        32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        return fail(kExitFailure, SDL_GetError());
    }
    drawSheet(sheet);
    // All or nothing: a failed write leaves no partial sheet and never harms an existing one.
    std::string reason;
    const bool saved = savePng(sheet, path, reason);
    SDL_FreeSurface(sheet);
    if (!saved) {
        return fail(kExitFailure, "cannot write " + path + ": " + reason);
    }
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("make-sprite", makeSprite, argc, argv);
}
