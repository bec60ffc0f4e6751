#include "lab/panel_painting.h"

#include <array>
#include <utility>

// Any triangle but a rectangle's: walked row by row over the centres of the pixels it covers,
// its colour and texture interpolated at each.

namespace painting {

template <typename PaintRun>
void Painting::walk(const Edge (&edges)[3], int x0, int x1, int y0, int y1,
                    PaintRun paintRun) const {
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

bool Painting::inside(const Edge (&edges)[3], double px, double py) {
    return edges[0].covers(edges[0].at(px, py)) && edges[1].covers(edges[1].at(px, py)) &&
           edges[2].covers(edges[2].at(px, py));
}

double Painting::cross(const Corner& a, const Corner& b, double px, double py) {
    return (static_cast<double>(b.x) - a.x) * (py - a.y) -
           (static_cast<double>(b.y) - a.y) * (px - a.x);
}

Painting::Edge Painting::edgeOf(const Corner& from, const Corner& to) {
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

void Painting::triangle(Corner p0, Corner p1, Corner p2, const Clip& clip) const {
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
    const Uint32 rgb = target.rgb(p0.colour & 0xFF, p0.colour >> 8 & 0xFF, p0.colour >> 16 & 0xFF);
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
        const auto of = [&p](int shift) { return static_cast<float>(p.colour >> shift & 0xFF); };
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
            const unsigned texelAlpha =
                oneTexel
                    ? fixedTexel
                    : texture.alpha[static_cast<std::ptrdiff_t>(indexIn(value[5], texture.height)) *
                                        texture.width +
                                    indexIn(value[4], texture.width)];
            const unsigned weight = weightOf(alphaTimes(byteOf(value[3]), texelAlpha));
            if (weight != 0) {
                row[x] =
                    blend(row[x], target.rgb(byteOf(value[0]), byteOf(value[1]), byteOf(value[2])),
                          weight);
            }
        }
    });
}

}  // namespace painting
