#pragma once

#include <SDL.h>

#include <string>

// A small pixel font for the numbers the tools write into their pictures: digits, '-' and '.',
// each 3 by 5 font pixels, one font pixel apart.
constexpr int kPixelFontWidth = 3;   // font pixels
constexpr int kPixelFontHeight = 5;  // font pixels

// Writes `text` in the renderer's draw colour, its top-left corner at (x, y), each font pixel
// `scale` pixels square; other characters are left as gaps.
void drawPixelText(SDL_Renderer* drawer, int x, int y, const std::string& text, int scale);

// Pixels across `text` at `scale`, from the first glyph's left edge to the last's right.
int pixelTextWidth(const std::string& text, int scale);
