/*
 * Draws a finished sweep table as a fixed-size picture and saves it as PNG. writeSweepPicture
 * calls drawSweepPicture, which builds a SweepLayout from the table and then draws a chart for one
 * varied parameter or a heat map for two. The layout first scans the table for the least and most
 * frames, and the drawing code takes its positions and colour scale from it. The renderer keeps
 * one current colour between calls, so the order of setColour and drawing calls matters
 * throughout.
 */
#include "sweep/sweep_picture.h"

#include "common/message.h"
#include "common/pixel_font.h"
#include "common/png_file.h"
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Keeps a small grid from filling the picture with huge cells: 2 by 2 values would otherwise give
// cells 160 pixels wide.
constexpr int kGridCellMost = 48;  // pixels across a grid cell at most

// Tells whether a cell has a frame count to plot. A search that gave up counts when it still found
// a script, which shows as frames above 0; a proven result counts even at 0 frames.
bool hasFrames(const GoalCell& cell) {
    return cell.kind == GoalCell::Kind::kOptimal ||
           (cell.kind == GoalCell::Kind::kGaveUp && cell.frames > 0);
}

// 640 less two margins of 40 leaves 560 pixels.
int innerWidth() {
    return kSweepPictureWidth - 2 * kSweepMargin;
}

// 400 less two margins of 40 leaves 320 pixels.
int innerHeight() {
    return kSweepPictureHeight - 2 * kSweepMargin;
}

void setColour(SDL_Renderer* drawer, SDL_Color colour) {
    SDL_SetRenderDrawColor(drawer, colour.r, colour.g, colour.b, colour.a);
}

constexpr int kLabelScale = 2;  // pixels per pixel of the font
constexpr int kLabelGap = 4;    // pixels between a label and what it names

// `text` with its top-left corner at (x, y), or its right edge at x when `right`.
void label(SDL_Renderer* drawer, int x, int y, const std::string& text, bool right = false) {
    drawPixelText(drawer, right ? x - pixelTextWidth(text, kLabelScale) : x, y, text, kLabelScale);
}

constexpr int labelHeight() {
    return kPixelFontHeight * kLabelScale;
}

// The first and the last value under the axis or the grid, from `left` to `right`; for two
// parameters the second's first and last beside the grid, at the bottom and the top.
void labelValues(SDL_Renderer* drawer, const SweepTable& table, int left, int right, int bottom,
                 int top) {
    setColour(drawer, kSweepAxes);
    const VariedParam& across = table.varied[0];
    label(drawer, left, bottom + kLabelGap, across.texts.front());
    // With a single value the first and last are the same text, so it is written once.
    if (across.texts.size() > 1) {
        label(drawer, right, bottom + kLabelGap, across.texts.back(), true);
    }
    if (table.varied.size() == 2) {
        const VariedParam& up = table.varied[1];
        // The second parameter grows upwards, so its first value stands at the bottom and its last
        // at the top, both ending just left of the grid.
        label(drawer, left - kLabelGap, bottom - labelHeight(), up.texts.front(), true);
        if (up.texts.size() > 1) {
            label(drawer, left - kLabelGap, top, up.texts.back(), true);
        }
    }
}

// Draws goal by goal, each in two passes: lines first, then points, so that the points cover the
// line ends. Later goals are painted over earlier ones where they meet.
void drawChart(SDL_Renderer* drawer, const SweepLayout& layout) {
    const SweepTable& table = layout.table;
    for (std::size_t goal = 0; goal < table.goals.size(); ++goal) {
        // The six colours repeat, so the seventh goal has the first one's colour again.
        setColour(drawer, kSweepGoalColours[goal % std::size(kSweepGoalColours)]);
        const GoalCell* last = nullptr;
        for (std::size_t row = 0; row < table.rows.size(); ++row) {
            const GoalCell& cell = table.goalCells[row][goal];
            if (!hasFrames(cell)) {
                // A row without frames breaks the line, so that the chart does not suggest values
                // across the gap. It also ensures that a non-null `last` belongs to the row just
                // before, which the `row - 1` below relies on.
                last = nullptr;
                continue;
            }
            const SDL_Point at = layout.point(row, cell.frames);
            if (last != nullptr) {
                const SDL_Point from = layout.point(row - 1, last->frames);
                SDL_RenderDrawLine(drawer, from.x, from.y, at.x, at.y);
            }
            last = &cell;
        }
        for (std::size_t row = 0; row < table.rows.size(); ++row) {
            const GoalCell& cell = table.goalCells[row][goal];
            if (!hasFrames(cell)) {
                continue;
            }
            const SDL_Point at = layout.point(row, cell.frames);
            // The odd size centres the box on the point: with 9 pixels it reaches 4 to each side.
            const SDL_Rect box{at.x - kSweepPointSize / 2, at.y - kSweepPointSize / 2,
                               kSweepPointSize, kSweepPointSize};
            if (cell.kind == GoalCell::Kind::kOptimal) {
                SDL_RenderFillRect(drawer, &box);
            } else {
                // A hollow point is cleared inside first, which hides the line running through it,
                // and then outlined. The goal's colour has to be set again after the background
                // colour, both for the outline and for the points that follow.
                const SDL_Rect inside{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
                setColour(drawer, kSweepBackground);
                SDL_RenderFillRect(drawer, &inside);
                setColour(drawer, kSweepGoalColours[goal % std::size(kSweepGoalColours)]);
                SDL_RenderDrawRect(drawer, &box);
            }
        }
    }
}

void drawGrid(SDL_Renderer* drawer, const SweepLayout& layout) {
    const SweepTable& table = layout.table;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        // A grid has room for one goal, so only the first column of the goal cells is shown.
        const GoalCell& cell = table.goalCells[row][0];
        const SDL_Rect box = layout.cell(row);
        if (!hasFrames(cell)) {
            setColour(drawer, kSweepUnreachable);
            SDL_RenderFillRect(drawer, &box);
            setColour(drawer, kSweepBackground);
            // The far corners are at width and height less 1, which keeps the cross inside its own
            // cell.
            SDL_RenderDrawLine(drawer, box.x, box.y, box.x + box.w - 1, box.y + box.h - 1);
            SDL_RenderDrawLine(drawer, box.x + box.w - 1, box.y, box.x, box.y + box.h - 1);
            continue;
        }
        setColour(drawer, heatColour(cell.frames, layout.least, layout.most));
        SDL_RenderFillRect(drawer, &box);
        if (cell.kind != GoalCell::Kind::kOptimal) {
            // The middle third is cleared to mark frames that are not proven fewest: in a 48 pixel
            // cell, a 16 pixel square starting 16 pixels in.
            const SDL_Rect centre{box.x + box.w / 3, box.y + box.h / 3, box.w / 3, box.h / 3};
            setColour(drawer, kSweepBackground);
            SDL_RenderFillRect(drawer, &centre);
        }
    }
}

}  // namespace

// Finds the range of frames among the cells that will be drawn: all goals for a chart, the first
// goal alone for a grid. Goals left out of a grid would otherwise stretch its colour scale. When
// no cell has frames, both ends stay 0.
SweepLayout::SweepLayout(const SweepTable& table) : table(table) {
    // Marks whether a count has been seen; the initial 0 in `least` cannot serve, as it would win
    // every minimum.
    bool any = false;
    for (const auto& row : table.goalCells) {
        for (std::size_t goal = 0; goal < row.size(); ++goal) {
            if (hasFrames(row[goal]) && (table.varied.size() == 1 || goal == 0)) {
                least = any ? std::min(least, row[goal].frames) : row[goal].frames;
                most = any ? std::max(most, row[goal].frames) : row[goal].frames;
                any = true;
            }
        }
    }
}

int SweepLayout::valueX(double step) const {
    const std::size_t values = table.varied[0].texts.size();
    // A single value is put in the middle, at x 320, since spacing by `values - 1` would divide by
    // zero.
    if (values == 1) {
        return kSweepMargin + innerWidth() / 2;
    }
    // With 5 values, step 1 lies at 40 + 1 * 560 / 4 = 180. A fractional step falls between two
    // values, as the game's value may.
    return kSweepMargin +
           static_cast<int>(std::lround(step * innerWidth() / static_cast<double>(values - 1)));
}

SDL_Point SweepLayout::point(std::size_t row, int frames) const {
    // The frames' axis starts at 0, so that a change reads as its share of the whole.
    const int top = std::max(1, most);
    // y grows downwards, so the height is subtracted from the bottom: 50 frames with a most of 200
    // gives 40 + 320 - 80 = 280. A most of 0 is raised to 1 above to avoid dividing by zero.
    const int y = kSweepMargin + innerHeight() -
                  static_cast<int>(std::lround(static_cast<double>(frames) * innerHeight() / top));
    return {valueX(static_cast<double>(table.rows[row][0])), y};
}

// Needs two varied parameters, as it reads the second one's values. Cells are square and take the
// tighter fit: 10 by 10 values give the smallest of 48, 560 / 10 = 56 and 320 / 10 = 32, so 32
// pixels.
SDL_Rect SweepLayout::cell(std::size_t row) const {
    const int columns = static_cast<int>(table.varied[0].texts.size());
    const int rows = static_cast<int>(table.varied[1].texts.size());
    const int size =
        std::max(1, std::min({kGridCellMost, innerWidth() / columns, innerHeight() / rows}));
    // Each row holds the indices of its values. The second index is flipped so that its first
    // value is the lowest line: with 10 lines of 32 pixels, index 0 starts at 40 + 9 * 32 = 328.
    return {kSweepMargin + static_cast<int>(table.rows[row][0]) * size,
            kSweepMargin + (rows - 1 - static_cast<int>(table.rows[row][1])) * size, size, size};
}

// Compares the default MotionParams with the first and last values tried. The last tried may be
// below the B of the range, when the step does not land on it. `sets` must not be empty.
double SweepLayout::gameStep(std::size_t p) const {
    const VariedParam& varied = table.varied[p];
    const MotionParams game;
    MotionParams first;
    MotionParams last;
    applySet(varied.sets.front(), first);
    applySet(varied.sets.back(), last);
    // Reads each number back from the parameter's text, so all three are compared in the same
    // form, whatever the parameter is.
    const auto value = [&](const MotionParams& params) {
        return std::stod(motionParamText(params, *varied.param));
    };
    const double from = value(first);
    const double to = value(last);
    const double at = value(game);
    if (at < from || at > to) {
        return -1;
    }
    // Values from 2 to 10 in 5 steps' places with a game value of 5 give 3 / 8 * 4 = 1.5, halfway
    // between the second and third. Equal ends mean one value, which is then the game's own.
    return to == from ? 0
                      : (at - from) / (to - from) * static_cast<double>(varied.texts.size() - 1);
}

// Blends each channel linearly from the fewest's colour to the most's. `frames` must lie between
// `least` and `most`, or a channel could leave the range of a Uint8. Halfway, as 150 between 100
// and 200, gives 128 in all three channels.
SDL_Color heatColour(int frames, int least, int most) {
    // With equal ends there is no range to divide by, and the colour is that of the fewest.
    const double share = most == least ? 0.0 : static_cast<double>(frames - least) / (most - least);
    const auto mix = [share](Uint8 a, Uint8 b) {
        return static_cast<Uint8>(std::lround(a + (b - a) * share));
    };
    return {mix(kSweepFewest.r, kSweepMost.r), mix(kSweepFewest.g, kSweepMost.g),
            mix(kSweepFewest.b, kSweepMost.b), 255};
}

// The caller owns the returned surface and frees it with SDL_FreeSurface.
SDL_Surface* drawSweepPicture(const SweepTable& table, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, kSweepPictureWidth, kSweepPictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* drawer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (drawer == nullptr) {
        // The message is fetched before the clean-up. SDL_FreeSurface accepts null, so this covers
        // both a failed surface and a failed renderer.
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    const SweepLayout layout(table);
    setColour(drawer, kSweepBackground);
    SDL_RenderClear(drawer);
    setColour(drawer, kSweepAxes);
    const int bottom = kSweepPictureHeight - kSweepMargin;
    if (table.varied.size() == 1) {
        SDL_RenderDrawLine(drawer, kSweepMargin, bottom, kSweepPictureWidth - kSweepMargin, bottom);
        SDL_RenderDrawLine(drawer, kSweepMargin, kSweepMargin, kSweepMargin, bottom);
        // The frames' axis: 0 and the most, beside it.
        label(drawer, kSweepMargin - kLabelGap, bottom - labelHeight(), "0", true);
        label(drawer, kSweepMargin - kLabelGap, kSweepMargin, std::to_string(layout.most), true);
        labelValues(drawer, table, kSweepMargin, kSweepPictureWidth - kSweepMargin, bottom,
                    kSweepMargin);
        const double game = layout.gameStep(0);
        // A negative step means the game's value is outside the range, and no mark is drawn.
        // Otherwise two ticks are drawn, above the chart and below its axis, which leaves the
        // chart itself clear.
        if (game >= 0) {
            setColour(drawer, kSweepGameValue);
            const int x = layout.valueX(game);
            SDL_RenderDrawLine(drawer, x, kSweepMargin / 2, x, kSweepMargin);
            SDL_RenderDrawLine(drawer, x, bottom, x, bottom + kSweepMargin / 2);
        }
        drawChart(drawer, layout);
    } else {
        drawGrid(drawer, layout);
        // The labels rely on the row order: row 0 must hold the first value of both parameters and
        // the last row the last of both, so that these two cells are opposite corners of the grid.
        const std::size_t lastRow = table.rows.size() - 1;
        const SDL_Rect last = layout.cell(lastRow);
        const SDL_Rect origin = layout.cell(0);
        labelValues(drawer, table, origin.x, last.x + last.w, origin.y + origin.h, last.y);
        // The frames' range above the grid, each in its colour.
        const std::string least = std::to_string(layout.least);
        setColour(drawer, kSweepFewest);
        label(drawer, origin.x, kSweepMargin - labelHeight() - kLabelGap, least);
        setColour(drawer, kSweepMost);
        label(drawer, origin.x + pixelTextWidth(least, kLabelScale) + 3 * kLabelGap,
              kSweepMargin - labelHeight() - kLabelGap, std::to_string(layout.most));
        // The game's values as ticks beside the grid, at the cell (or between cells) they
        // fall on.
        setColour(drawer, kSweepGameValue);
        const SDL_Rect first = layout.cell(0);
        const int size = first.w;
        const int rows = static_cast<int>(table.varied[1].texts.size());
        const double gameX = layout.gameStep(0);
        const double gameY = layout.gameStep(1);
        if (gameX >= 0) {
            // The added 0.5 aims at a cell's centre. With 32 pixel cells, step 0 gives 40 + 16 =
            // 56, and step 1.5 gives 104, the border between the second and third cells.
            const int x = kSweepMargin + static_cast<int>(std::lround((gameX + 0.5) * size));
            SDL_RenderDrawLine(drawer, x, kSweepMargin + rows * size + 2, x,
                               kSweepMargin + rows * size + kSweepMargin / 2);
        }
        if (gameY >= 0) {
            // Counted from the top, to match the flipped lines: with 10 lines of 32 pixels, step 0
            // gives 40 + 9.5 * 32 = 344, the middle of the bottom line.
            const int y = kSweepMargin + static_cast<int>(std::lround((rows - 0.5 - gameY) * size));
            SDL_RenderDrawLine(drawer, kSweepMargin / 2, y, kSweepMargin - 3, y);
        }
    }
    // Flushes the drawing into the surface's pixels; the renderer then goes before the surface it
    // draws on.
    SDL_RenderPresent(drawer);
    SDL_DestroyRenderer(drawer);
    return surface;
}

bool writeSweepPicture(const std::string& path, const SweepTable& table, std::string& error) {
    std::string reason;
    SDL_Surface* surface = drawSweepPicture(table, reason);
    // Either step can fill `reason`; saving is skipped when there is no surface.
    const bool saved = surface != nullptr && savePng(surface, path, reason);
    SDL_FreeSurface(surface);
    if (!saved) {
        error = "cannot write " + inQuotes(path) + ": " + reason;
    }
    return saved;
}
