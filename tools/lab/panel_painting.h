#pragma once

#include "lab/panel_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The painter's pixels and its painting of one draw list's shapes (panel_painter.cpp for the
// rectangles and the lists, panel_triangles.cpp for any other triangle).

namespace painting {

constexpr Uint32 kRedBlue = 0xFF00FF;     // the two channels blended with one multiply
constexpr Uint32 kGreen = 0x00FF00;       // and the one between them
constexpr Uint32 kHighByte = 0xFF000000;  // alpha or unused: kept as the picture has it

// The picture painted, and how an ImGui colour (red in the low byte) goes into its pixels.
struct Target {
    Uint8* pixels;
    int pitch;
    int width;
    int height;
    bool redHigh;  // red in the third byte, blue in the first, as in ARGB8888

    Uint32* row(int y) const {
        return reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
    }
    // The colour's red, green and blue as the picture holds them.
    Uint32 rgb(Uint32 r, Uint32 g, Uint32 b) const {
        return redHigh ? r << 16 | g << 8 | b : b << 16 | g << 8 | r;
    }
};

// An alpha of 0 to 255 as a weight of 0 to 256, so that 255 is the colour itself.
inline unsigned weightOf(unsigned alpha) {
    return alpha + (alpha >> 7);
}

inline Uint32 blend(Uint32 under, Uint32 over, unsigned weight) {
    const unsigned rest = 256 - weight;
    const Uint32 redBlue = ((under & kRedBlue) * rest + (over & kRedBlue) * weight) >> 8;
    const Uint32 green = ((under & kGreen) * rest + (over & kGreen) * weight) >> 8;
    return (under & kHighByte) | (redBlue & kRedBlue) | (green & kGreen);
}

// A colour's alpha times a texel's, both 0 to 255.
inline unsigned alphaTimes(unsigned alpha, unsigned texel) {
    return (alpha * texel + 127) / 255;
}

// A channel interpolated, rounded, within 0 to 255.
inline unsigned byteOf(float value) {
    return value >= 0.0f ? static_cast<unsigned>(std::min(value + 0.5f, 255.0f)) : 0;
}

// The texel a coordinate in texels falls in, within the texture's `size`.
inline int indexIn(float at, int size) {
    return at >= 0.0f ? static_cast<int>(std::min(at, static_cast<float>(size - 1))) : 0;
}

struct Corner {
    float x;
    float y;
    float u;
    float v;
    ImU32 colour;
};

// The clip rectangle in pixels, within the picture: [x0, x1) x [y0, y1).
struct Clip {
    int x0;
    int y0;
    int x1;
    int y1;
};

constexpr double kFarOff = 1 << 24;  // pixels: any coordinate beyond is as far as this

// A coordinate, whole, as an int: far-off ones (and any that is not a number) within reach.
inline int pixelAt(double at) {
    return static_cast<int>(std::clamp(std::isnan(at) ? 0.0 : at, -kFarOff, kFarOff));
}

// The first pixel whose centre is at or right of `edge`.
inline int firstCentreFrom(float edge) {
    return pixelAt(std::ceil(static_cast<double>(edge) - 0.5));
}

class Painting {
  public:
    Painting(const Target& target, const PanelPainter::Texture& texture)
        : target(target), texture(texture) {}

    // Blends `rgb` over the pixels [x0, x1) of `row` by `weight`, 1 to 256.
    static void span(Uint32* row, int x0, int x1, Uint32 rgb, unsigned weight) {
        if (weight == 256) {
            for (int x = x0; x < x1; ++x) {
                row[x] = (row[x] & kHighByte) | rgb;
            }
            return;
        }
        const Uint32 overRedBlue = (rgb & kRedBlue) * weight;
        const Uint32 overGreen = (rgb & kGreen) * weight;
        const unsigned rest = 256 - weight;
        int x = x0;
#ifdef __SSE2__
        // Four pixels at a time, a channel in each 16 bits: under * rest + over * weight is at
        // most 255 * 256.
        const __m128i zero = _mm_setzero_si128();
        const __m128i rests = _mm_set1_epi16(static_cast<short>(rest));
        const __m128i over =
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero),
                            _mm_set1_epi16(static_cast<short>(weight)));
        const __m128i high = _mm_set1_epi32(static_cast<int>(kHighByte));
        for (; x + 4 <= x1; x += 4) {
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i low = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), rests), over), 8);
            const __m128i upper = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), rests), over), 8);
            const __m128i mixed = _mm_packus_epi16(low, upper);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(row + x),
                _mm_or_si128(_mm_andnot_si128(high, mixed), _mm_and_si128(high, under)));
        }
#endif
        for (; x < x1; ++x) {
            const Uint32 under = row[x];
            const Uint32 redBlue = ((under & kRedBlue) * rest + overRedBlue) >> 8 & kRedBlue;
            const Uint32 green = ((under & kGreen) * rest + overGreen) >> 8 & kGreen;
            row[x] = (under & kHighByte) | redBlue | green;
        }
    }

    // The weight of each texel's alpha under a colour's `alpha`.
    const unsigned* weightsUnder(unsigned alpha) const {
        if (alpha != weightsAlpha) {
            for (unsigned texel = 0; texel < 256; ++texel) {
                weights[texel] = weightOf(alphaTimes(alpha, texel));
            }
            weightsAlpha = alpha;
        }
        return weights;
    }

    int texelColumn(float u) const {
        return indexIn(u * static_cast<float>(texture.width), texture.width);
    }
    int texelRow(float v) const {
        return indexIn(v * static_cast<float>(texture.height), texture.height);
    }
    unsigned texel(float u, float v) const {
        return texture
            .alpha[static_cast<std::ptrdiff_t>(texelRow(v)) * texture.width + texelColumn(u)];
    }

    // Whether the six indices from `at` are ImGui's rectangle, a b c and a c d, with its sides
    // and its texture's along the axes and one colour.
    static bool isRectangle(const ImDrawIdx* at, const ImDrawVert* vertices) {
        if (at[3] != at[0] || at[4] != at[2]) {
            return false;
        }
        const ImDrawVert& a = vertices[at[0]];
        const ImDrawVert& b = vertices[at[1]];
        const ImDrawVert& c = vertices[at[2]];
        const ImDrawVert& d = vertices[at[5]];
        if (a.col != b.col || b.col != c.col || c.col != d.col) {
            return false;
        }
        // Its corners run across first, as ImGui's rectangles and glyphs do, or down first, as
        // a line down does.
        const bool across = a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y &&
                            d.pos.x == a.pos.x && a.uv.y == b.uv.y && b.uv.x == c.uv.x &&
                            c.uv.y == d.uv.y && d.uv.x == a.uv.x;
        const bool down = a.pos.x == b.pos.x && b.pos.y == c.pos.y && c.pos.x == d.pos.x &&
                          d.pos.y == a.pos.y && a.uv.x == b.uv.x && b.uv.y == c.uv.y &&
                          c.uv.x == d.uv.x && d.uv.y == a.uv.y;
        return across || down;
    }

    // The rectangle from corner `a` to the opposite corner `c`.
    void rectangle(const Corner& a, const Corner& c, const Clip& clip) const;

    void triangle(Corner p0, Corner p1, Corner p2, const Clip& clip) const;

  private:
    // One side of a triangle whose corners run so that its inside is where `at` is positive.
    // It is measured from the same end whichever way it runs, so that the two triangles either
    // side of it find the same centres on it.
    struct Edge {
        double x;
        double y;
        double dx;
        double dy;
        double slope;  // dx / dy, when dy is not 0
        double sign;
        bool topOrLeft;  // whether a centre on it is inside

        double at(double px, double py) const { return sign * (dx * (py - y) - dy * (px - x)); }
        bool covers(double value) const { return value > 0.0 || (value == 0.0 && topOrLeft); }
        // Narrows [from, to) on the row at `centreY` to about where this edge's inside is;
        // every pixel is still tested, so one either side is kept.
        void narrow(double centreY, int& from, int& to) const {
            if (dy == 0.0) {
                if (at(x, centreY) < 0.0) {
                    to = from;
                }
                return;
            }
            const double crossing = x + slope * (centreY - y) - 0.5;
            if (sign * dy > 0.0) {
                to = std::min(to, pixelAt(std::floor(crossing)) + 2);
            } else {
                from = std::max(from, pixelAt(std::ceil(crossing)) - 1);
            }
        }
    };

    // Calls `paintRun(row, from, to, e1, e2)` for each run of centres inside the triangle of
    // `edges`, within [x0, x1) x [y0, y1); e1 and e2 are the second and third edges' values
    // at the run's first centre, over twice the triangle's area.
    template <typename PaintRun>
    void walk(const Edge (&edges)[3], int x0, int x1, int y0, int y1, PaintRun paintRun) const;
    static bool inside(const Edge (&edges)[3], double px, double py);

    static double cross(const Corner& a, const Corner& b, double px, double py);
    static Edge edgeOf(const Corner& from, const Corner& to);

    const Target& target;
    const PanelPainter::Texture& texture;
    mutable unsigned weights[256] = {};
    mutable unsigned weightsAlpha = 256;  // the alpha `weights` are for; none yet
};

}  // namespace painting
