#pragma once

#include "sweep/sweep_table.h"

#include <SDL.h>

#include <string>

// The picture's size and colours, pixels and ARGB.
constexpr int kSweepPictureWidth = 640;
constexpr int kSweepPictureHeight = 400;
constexpr int kSweepMargin = 40;    // pixels round the chart or the grid
constexpr int kSweepPointSize = 9;  // pixels across a point of the chart, odd
constexpr SDL_Color kSweepBackground = {0, 0, 0, 255};
constexpr SDL_Color kSweepAxes = {128, 128, 128, 255};
constexpr SDL_Color kSweepGameValue = {255, 255, 255, 255};  // the game's value, its line
constexpr SDL_Color kSweepUnreachable = {64, 64, 64, 255};   // a grid cell without a script
constexpr SDL_Color kSweepGoalColours[] = {{255, 64, 64, 255},  {64, 160, 255, 255},
                                           {64, 220, 64, 255},  {255, 200, 0, 255},
                                           {220, 64, 255, 255}, {0, 220, 220, 255}};
// The heat map's colours, from the fewest frames on the grid to the most.
constexpr SDL_Color kSweepFewest = {0, 0, 255, 255};
constexpr SDL_Color kSweepMost = {255, 255, 0, 255};

// Where the picture puts things, so that its readers (and its tests) find them.
struct SweepLayout {
    explicit SweepLayout(const SweepTable& table);
    const SweepTable& table;
    int least = 0;  // the fewest and the most frames of any script in the table
    int most = 0;
    // One parameter: the centre of a row's point for a goal with frames.
    SDL_Point point(std::size_t row, int frames) const;
    // One parameter: x of a value, counted in the parameter's steps from the first, fractional.
    int valueX(double step) const;
    // Two parameters: a row's cell in the grid.
    SDL_Rect cell(std::size_t row) const;
    // Where the game's value of the parameter `p` falls, counted in its steps from the first;
    // negative when outside the range.
    double gameStep(std::size_t p) const;
};

// The heat map's colour for `frames`.
SDL_Color heatColour(int frames, int least, int most);

// One parameter: each goal's frames against the value, a line per goal, proven points filled
// and bounded ones hollow, the game's value a vertical line. Two: the first goal's frames over
// the grid, coloured from the fewest to the most, unreachable cells dark grey with a cross,
// bounded ones with a hollow centre, the game's values as lines. A new ARGB8888 picture of
// kSweepPictureWidth by kSweepPictureHeight, or null with `error` set.
SDL_Surface* drawSweepPicture(const SweepTable& table, std::string& error);
// The picture written as PNG, all or nothing; false with `error` set.
bool writeSweepPicture(const std::string& path, const SweepTable& table, std::string& error);
