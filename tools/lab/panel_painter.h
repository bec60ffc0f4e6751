#pragma once

#include <imgui.h>

#include <SDL.h>

// Paints ImGui's draw lists straight into a 32-bit picture in memory. Through SDL's software
// renderer every glyph and every filled rectangle was a command of its own, and the panel cost
// twenty game frames; here a rectangle is a span filled or copied per row and any other
// triangle is walked row by row over the pixels it covers, so the panel costs about what its
// pixels do.
//
// A pixel is painted when its centre lies inside a triangle, or on an edge that is a top or a
// left one, so that two triangles sharing an edge paint each pixel along it once. Colours and
// texture coordinates are interpolated at the pixel's centre, the texture is sampled at the
// nearest texel, and the colour is blended over the picture by its alpha.
class PanelPainter {
  public:
    // An alpha-only texture, a byte a texel, rows `width` bytes apart.
    struct Texture {
        const unsigned char* alpha = nullptr;
        int width = 0;
        int height = 0;
    };

    // Takes ImGui's font atlas, built now, as the texture it paints with; call once the
    // context is made and its fonts are added.
    void start();
    // Whether a picture in `format` can be painted: 32 bits a pixel, red, green and blue in
    // the low three bytes, either way round, the high byte kept as it is.
    static bool paints(const SDL_PixelFormat& format);
    // Paints `data` into `target`, which `paints` accepts, within each command's clip
    // rectangle. Every command samples `texture`, whatever its texture id.
    void paint(const ImDrawData& data, SDL_Surface& target) const;
    // A picture in the panel, `size` pixels at `at` in ImGui's coordinates: copied in, scaled to
    // the nearest pixel, over what is painted before it and within its window's clip.
    struct Picture {
        SDL_Surface* surface = nullptr;
        ImVec2 at;
        ImVec2 size;
    };
    // Adds `picture` to `list` where it is drawn now; it is to last until the panel is painted.
    static void addPicture(ImDrawList& list, Picture& picture);
    // Sets every pixel of `area`, within `target`, to `pixel`.
    static void fill(SDL_Surface& target, const SDL_Rect& area, Uint32 pixel);

    Texture texture;

  private:
    static void pictureMark(const ImDrawList* list, const ImDrawCmd* command);
};
