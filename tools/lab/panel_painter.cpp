#include "panel_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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
unsigned weightOf(unsigned alpha) {
    return alpha + (alpha >> 7);
}

Uint32 blend(Uint32 under, Uint32 over, unsigned weight) {
    const unsigned rest = 256 - weight;
    const Uint32 redBlue = ((under & kRedBlue) * rest + (over & kRedBlue) * weight) >> 8;
    const Uint32 green = ((under & kGreen) * rest + (over & kGreen) * weight) >> 8;
    return (under & kHighByte) | (redBlue & kRedBlue) | (green & kGreen);
}

// A colour's alpha times a texel's, both 0 to 255.
unsigned alphaTimes(unsigned alpha, unsigned texel) {
    return (alpha * texel + 127) / 255;
}

// A channel interpolated, rounded, within 0 to 255.
unsigned byteOf(float value) {
    return value >= 0.0f ? static_cast<unsigned>(std::min(value + 0.5f, 255.0f)) : 0;
}

// The texel a coordinate in texels falls in, within the texture's `size`.
int indexIn(float at, int size) {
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
int pixelAt(double at) {
    return static_cast<int>(std::clamp(std::isnan(at) ? 0.0 : at, -kFarOff, kFarOff));
}

// The first pixel whose centre is at or right of `edge`.
int firstCentreFrom(float edge) {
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
    void rectangle(const Corner& a, const Corner& c, const Clip& clip) const {
        const int x0 = std::max(clip.x0, firstCentreFrom(std::min(a.x, c.x)));
        const int x1 = std::min(clip.x1, firstCentreFrom(std::max(a.x, c.x)));
        const int y0 = std::max(clip.y0, firstCentreFrom(std::min(a.y, c.y)));
        const int y1 = std::min(clip.y1, firstCentreFrom(std::max(a.y, c.y)));
        if (x0 >= x1 || y0 >= y1) {
            return;
        }
        const Uint32 rgb = target.rgb(a.colour & 0xFF, a.colour >> 8 & 0xFF, a.colour >> 16 & 0xFF);
        const unsigned alpha = a.colour >> 24;
        if (a.u == c.u && a.v == c.v) {
            const unsigned weight = weightOf(alphaTimes(alpha, texel(a.u, a.v)));
            if (weight == 0) {
                return;
            }
            for (int y = y0; y < y1; ++y) {
                span(target.row(y), x0, x1, rgb, weight);
            }
            return;
        }
        // A glyph: the texture's coordinates run along the axes, so each column samples one
        // texture column and each row one texture row.
        const float du = (c.u - a.u) / (c.x - a.x);
        const float dv = (c.v - a.v) / (c.y - a.y);
        const unsigned* weights = weightsUnder(alpha);
        // Drawn at its size, as text is, a pixel further is a texel further.
        const bool atSize = du * static_cast<float>(texture.width) == 1.0f;
        const int firstColumn = texelColumn(a.u + (static_cast<float>(x0) + 0.5f - a.x) * du);
        for (int y = y0; y < y1; ++y) {
            const unsigned char* texels =
                texture.alpha + static_cast<std::ptrdiff_t>(
                                    texelRow(a.v + (static_cast<float>(y) + 0.5f - a.y) * dv)) *
                                    texture.width;
            Uint32* row = target.row(y);
            for (int x = x0; x < x1; ++x) {
                const int column =
                    atSize ? std::min(firstColumn + (x - x0), texture.width - 1)
                           : texelColumn(a.u + (static_cast<float>(x) + 0.5f - a.x) * du);
                const unsigned weight = weights[texels[column]];
                if (weight != 0) {
                    row[x] = blend(row[x], rgb, weight);
                }
            }
        }
    }

    void triangle(Corner p0, Corner p1, Corner p2, const Clip& clip) const {
        double area = cross(p0, p1, p2.x, p2.y);
        if (!(area != 0.0)) {
            return;  // no pixel's centre is inside
        }
        if (area < 0.0) {
            std::swap(p1, p2);
            area = -area;
        }
        const Edge edges[3] = {edgeOf(p1, p2), edgeOf(p2, p0), edgeOf(p0, p1)};
        const int x0 = std::max(clip.x0, firstCentreFrom(std::min({p0.x, p1.x, p2.x})) - 1);
        const int x1 = std::min(clip.x1, firstCentreFrom(std::max({p0.x, p1.x, p2.x})) + 1);
        const int y0 = std::max(clip.y0, firstCentreFrom(std::min({p0.y, p1.y, p2.y})) - 1);
        const int y1 = std::min(clip.y1, firstCentreFrom(std::max({p0.y, p1.y, p2.y})) + 1);
        const bool oneColour = p0.colour == p1.colour && p1.colour == p2.colour;
        const bool oneTexel = p0.u == p1.u && p1.u == p2.u && p0.v == p1.v && p1.v == p2.v;
        const Uint32 rgb =
            target.rgb(p0.colour & 0xFF, p0.colour >> 8 & 0xFF, p0.colour >> 16 & 0xFF);
        if (oneColour && oneTexel) {
            const unsigned weight = weightOf(alphaTimes(p0.colour >> 24, texel(p0.u, p0.v)));
            if (weight != 0) {
                walk(edges, x0, x1, y0, y1, [&](Uint32* row, int from, int to, double, double) {
                    span(row, from, to, rgb, weight);
                });
            }
            return;
        }
        // The channels and the texture's coordinates, each a plane over the picture: at a
        // centre, p0's value plus the weights of p1's and p2's differences from it.
        const float inverse = static_cast<float>(1.0 / area);
        // Red, green, blue, alpha, and the texture's coordinates in texels.
        const auto valuesAt = [this](const Corner& p) {
            const auto of = [&p](int shift) {
                return static_cast<float>(p.colour >> shift & 0xFF);
            };
            return std::array<float, 6>{of(0),
                                        of(8),
                                        of(16),
                                        of(24),
                                        p.u * static_cast<float>(texture.width),
                                        p.v * static_cast<float>(texture.height)};
        };
        const std::array<float, 6> base = valuesAt(p0);
        const std::array<float, 6> ones = valuesAt(p1);
        const std::array<float, 6> twos = valuesAt(p2);
        float toOne[6];
        float toTwo[6];
        for (int i = 0; i < 6; ++i) {
            toOne[i] = (ones[i] - base[i]) * inverse;
            toTwo[i] = (twos[i] - base[i]) * inverse;
        }
        const unsigned fixedTexel = oneTexel ? texel(p0.u, p0.v) : 0;
        walk(edges, x0, x1, y0, y1, [&](Uint32* row, int from, int to, double e1, double e2) {
            // e1 and e2 at the first centre, and what one pixel right adds to each.
            const double step1 = -edges[1].sign * edges[1].dy;
            const double step2 = -edges[2].sign * edges[2].dy;
            for (int x = from; x < to; ++x) {
                const float w1 = static_cast<float>(e1 + step1 * (x - from));
                const float w2 = static_cast<float>(e2 + step2 * (x - from));
                float value[6];
                for (int i = 0; i < 6; ++i) {
                    value[i] = base[i] + w1 * toOne[i] + w2 * toTwo[i];
                }
                const unsigned texelAlpha = oneTexel
                                                ? fixedTexel
                                                : texture.alpha[static_cast<std::ptrdiff_t>(indexIn(
                                                                    value[5], texture.height)) *
                                                                    texture.width +
                                                                indexIn(value[4], texture.width)];
                const unsigned weight = weightOf(alphaTimes(byteOf(value[3]), texelAlpha));
                if (weight != 0) {
                    row[x] = blend(row[x],
                                   target.rgb(byteOf(value[0]), byteOf(value[1]), byteOf(value[2])),
                                   weight);
                }
            }
        });
    }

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
    void walk(const Edge (&edges)[3], int x0, int x1, int y0, int y1, PaintRun paintRun) const {
        for (int y = y0; y < y1; ++y) {
            const double centreY = y + 0.5;
            int from = x0;
            int to = x1;
            for (const Edge& edge : edges) {
                edge.narrow(centreY, from, to);
            }
            from = std::max(from, x0);
            to = std::min(to, x1);
            // The run's ends are found by testing; inside a triangle the centres inside are
            // one run.
            while (from < to && !inside(edges, from + 0.5, centreY)) {
                ++from;
            }
            while (to > from && !inside(edges, to - 0.5, centreY)) {
                --to;
            }
            if (from < to) {
                paintRun(target.row(y), from, to, edges[1].at(from + 0.5, centreY),
                         edges[2].at(from + 0.5, centreY));
            }
        }
    }
    static bool inside(const Edge (&edges)[3], double px, double py) {
        return edges[0].covers(edges[0].at(px, py)) && edges[1].covers(edges[1].at(px, py)) &&
               edges[2].covers(edges[2].at(px, py));
    }

    static double cross(const Corner& a, const Corner& b, double px, double py) {
        return (static_cast<double>(b.x) - a.x) * (py - a.y) -
               (static_cast<double>(b.y) - a.y) * (px - a.x);
    }
    static Edge edgeOf(const Corner& from, const Corner& to) {
        const double dx = static_cast<double>(to.x) - from.x;
        const double dy = static_cast<double>(to.y) - from.y;
        // With y down, the inside lies below a top edge and right of a left one.
        const bool topOrLeft = dy < 0.0 || (dy == 0.0 && dx > 0.0);
        const bool forward = from.y < to.y || (from.y == to.y && from.x < to.x);
        const Corner& start = forward ? from : to;
        return Edge{start.x,
                    start.y,
                    forward ? dx : -dx,
                    forward ? dy : -dy,
                    dy != 0.0 ? dx / dy : 0.0,
                    forward ? 1.0 : -1.0,
                    topOrLeft};
    }

    const Target& target;
    const PanelPainter::Texture& texture;
    mutable unsigned weights[256] = {};
    mutable unsigned weightsAlpha = 256;  // the alpha `weights` are for; none yet
};

}  // namespace

void PanelPainter::start() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &texture.width, &texture.height);
    texture.alpha = pixels;
    // Any id but none: ImGui only checks that one is set.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(&texture));
    io.BackendRendererName = "platform-lab panel painter";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

bool PanelPainter::paints(const SDL_PixelFormat& format) {
    const bool greenBetween = format.BytesPerPixel == 4 && format.Gmask == kGreen;
    const bool redHigh = format.Rmask == 0xFF0000 && format.Bmask == 0xFF;
    const bool redLow = format.Rmask == 0xFF && format.Bmask == 0xFF0000;
    return greenBetween && (redHigh || redLow) && (format.Amask & ~kHighByte) == 0;
}

void PanelPainter::paint(const ImDrawData& data, SDL_Surface& target) const {
    const Target picture{static_cast<Uint8*>(target.pixels), target.pitch, target.w, target.h,
                         target.format->Rmask == 0xFF0000};
    const Painting painting(picture, texture);
    const ImVec2 offset = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& drawn = *data.CmdLists[list];
        for (const ImDrawCmd& command : drawn.CmdBuffer) {
            if (command.UserCallback != nullptr) {
                continue;  // the panel adds none
            }
            const auto pixel = [](float at) { return pixelAt(std::trunc(at)); };
            const Clip clip{
                std::max(0, pixel((command.ClipRect.x - offset.x) * scale.x)),
                std::max(0, pixel((command.ClipRect.y - offset.y) * scale.y)),
                std::min(picture.width, pixel((command.ClipRect.z - offset.x) * scale.x)),
                std::min(picture.height, pixel((command.ClipRect.w - offset.y) * scale.y)),
            };
            if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) {
                continue;
            }
            const ImDrawVert* vertices = drawn.VtxBuffer.Data + command.VtxOffset;
            const ImDrawIdx* indices = drawn.IdxBuffer.Data + command.IdxOffset;
            const auto corner = [&](ImDrawIdx index) {
                const ImDrawVert& vertex = vertices[index];
                return Corner{(vertex.pos.x - offset.x) * scale.x,
                              (vertex.pos.y - offset.y) * scale.y, vertex.uv.x, vertex.uv.y,
                              vertex.col};
            };
            const unsigned count = command.ElemCount;
            for (unsigned at = 0; at + 3 <= count;) {
                if (at + 6 <= count && Painting::isRectangle(indices + at, vertices)) {
                    painting.rectangle(corner(indices[at]), corner(indices[at + 2]), clip);
                    at += 6;
                } else {
                    painting.triangle(corner(indices[at]), corner(indices[at + 1]),
                                      corner(indices[at + 2]), clip);
                    at += 3;
                }
            }
        }
    }
}

void PanelPainter::fill(SDL_Surface& target, const SDL_Rect& area, Uint32 pixel) {
    SDL_Rect within{};
    const SDL_Rect all{0, 0, target.w, target.h};
    if (!SDL_IntersectRect(&area, &all, &within)) {
        return;
    }
    // SDL's own fill writes past the cache, which costs more than the fill when the picture
    // is read again at once.
    for (int y = within.y; y < within.y + within.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target.pixels) +
                                                static_cast<std::ptrdiff_t>(y) * target.pitch);
        std::fill(row + within.x, row + within.x + within.w, pixel);
    }
}
