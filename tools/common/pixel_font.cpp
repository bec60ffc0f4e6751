#include "common/pixel_font.h"

namespace {

// The font's rows, three bits each, for the digits 0 to 9, then '-' and '.'.
constexpr unsigned char kGlyphs[12][kPixelFontHeight] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 2},
};

int glyphOf(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c == '-' ? 10 : c == '.' ? 11 : -1;
}

}  // namespace

void drawPixelText(SDL_Renderer* drawer, int x, int y, const std::string& text, int scale) {
    int at = x;
    for (const char c : text) {
        const int glyph = glyphOf(c);
        for (int row = 0; glyph >= 0 && row < kPixelFontHeight; ++row) {
            for (int column = 0; column < kPixelFontWidth; ++column) {
                if ((kGlyphs[glyph][row] >> (kPixelFontWidth - 1 - column) & 1u) != 0) {
                    const SDL_Rect pixel{at + column * scale, y + row * scale, scale, scale};
                    SDL_RenderFillRect(drawer, &pixel);
                }
            }
        }
        at += (kPixelFontWidth + 1) * scale;
    }
}

int pixelTextWidth(const std::string& text, int scale) {
    const int glyphs = static_cast<int>(text.size());
    return glyphs == 0 ? 0 : (glyphs * (kPixelFontWidth + 1) - 1) * scale;
}
