// The panel's painter against plain rules worked out pixel by pixel: which pixels a triangle
// covers (centres inside, or on a top or a left edge), that triangles sharing an edge paint it
// once, that its rectangles are its triangles, the clip, and the blend.
#include "lab/panel_painter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 24;              // pixels, the pictures painted
constexpr float kGrid = 0.25f;         // pixels: corners on it put centres on edges often
constexpr Uint32 kUnder = 0xFF204060;  // the picture before painting, ARGB
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr int kTriangles = 3000;  // random triangles tried

// A texture whose texel (0, 0) is opaque, as ImGui's white pixel is, and whose others hold
// their column times 16 plus their row.
struct TestTexture {
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 16;
    unsigned char alpha[kWidth * kHeight];
    TestTexture() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                alpha[y * kWidth + x] = static_cast<unsigned char>(x * 16 + y);
            }
        }
        alpha[0] = 255;
    }
};

const ImVec2 kOpaqueTexel{0.5f / TestTexture::kWidth, 0.5f / TestTexture::kHeight};

// One draw list's vertices and indices, painted as one command clipped to `clip`.
struct Drawing {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    ImVec4 clip{0.0f, 0.0f, static_cast<float>(kSide), static_cast<float>(kSide)};

    ImDrawIdx add(float x, float y, ImU32 colour, ImVec2 uv = kOpaqueTexel) {
        vertices.push_back(ImDrawVert{ImVec2(x, y), uv, colour});
        return static_cast<ImDrawIdx>(vertices.size() - 1);
    }
    void triangle(ImDrawIdx a, ImDrawIdx b, ImDrawIdx c) {
        indices.insert(indices.end(), {a, b, c});
    }
};

struct Picture {
    SDL_Surface* surface;
    // Filled with kUnder's colour.
    explicit Picture(Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, format)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0x20, 0x40, 0x60, 0xFF));
    }
    ~Picture() { SDL_FreeSurface(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    Uint32 at(int x, int y) const {
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    SDL_Color colourAt(int x, int y) const {
        SDL_Color c{};
        SDL_GetRGBA(at(x, y), surface->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    void paint(const Drawing& drawing, const PanelPainter& painter) {
        ImDrawList list(nullptr);
        for (const ImDrawVert& vertex : drawing.vertices) {
            list.VtxBuffer.push_back(vertex);
        }
        for (const ImDrawIdx index : drawing.indices) {
            list.IdxBuffer.push_back(index);
        }
        ImDrawCmd command;
        command.ClipRect = drawing.clip;
        command.ElemCount = static_cast<unsigned>(drawing.indices.size());
        list.CmdBuffer.push_back(command);
        ImDrawList* lists[] = {&list};
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalIdxCount = list.IdxBuffer.Size;
        data.TotalVtxCount = list.VtxBuffer.Size;
        data.DisplayPos = ImVec2(0.0f, 0.0f);
        data.DisplaySize = ImVec2(kSide, kSide);
        data.FramebufferScale = ImVec2(1.0f, 1.0f);
        painter.paint(data, *surface);
    }
};

class Painter : public ::testing::Test {
  protected:
    TestTexture texture;
    PanelPainter painter;
    void SetUp() override {
        painter.texture = {texture.alpha, TestTexture::kWidth, TestTexture::kHeight};
    }
};

// Corners on the grid, in quarters of a pixel, so that every test below is exact in integers.
struct Point {
    std::int64_t x;
    std::int64_t y;
};

// Twice the signed area of a, b, p, in sixteenths of a pixel: positive when p is on the side
// that makes a, b, p run clockwise on the screen (y down).
std::int64_t side(Point a, Point b, Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Whether the pixel (px, py) is covered by the triangle: its centre strictly inside, or on an
// edge the inside lies below (a flat top) or right of (a left side), worked out afresh.
bool covers(Point a, Point b, Point c, int px, int py) {
    if (side(a, b, c) < 0) {
        std::swap(b, c);
    }
    if (side(a, b, c) == 0) {
        return false;
    }
    const Point centre{px * 4 + 2, py * 4 + 2};
    const Point corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Point from = corners[i];
        const Point to = corners[(i + 1) % 3];
        const std::int64_t value = side(from, to, centre);
        const bool flatTop = to.y == from.y && to.x > from.x;
        const bool left = to.y < from.y;
        if (value < 0 || (value == 0 && !flatTop && !left)) {
            return false;
        }
    }
    return true;
}

float onGrid(std::int64_t quarters) {
    return static_cast<float>(quarters) * kGrid;
}

TEST_F(Painter, ATrianglePaintsThePixelsWhoseCentresItCoversAndTwoSharingAnEdgePaintItOnce) {
    // Half the alpha: a pixel painted twice shows it.
    const ImU32 colour = IM_COL32(255, 255, 255, 128);
    Drawing single;
    single.add(0.0f, 0.0f, colour);
    single.add(4.0f, 0.0f, colour);
    single.add(0.0f, 4.0f, colour);
    single.triangle(0, 1, 2);
    Picture once;
    once.paint(single, painter);
    const Uint32 blendedOnce = once.at(0, 0);
    Picture twice;
    twice.paint(single, painter);
    twice.paint(single, painter);
    const Uint32 blendedTwice = twice.at(0, 0);
    ASSERT_NE(blendedOnce, kUnder);
    ASSERT_NE(blendedTwice, blendedOnce);

    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> quarter(-8, kSide * 4 + 8);
    for (int tried = 0; tried < kTriangles; ++tried) {
        // A quadrilateral a b c d split along a c: where it is not convex the two halves
        // overlap, and each is checked on its own.
        const Point a{quarter(random), quarter(random)};
        const Point b{quarter(random), quarter(random)};
        const Point c{quarter(random), quarter(random)};
        const Point d{quarter(random), quarter(random)};
        Picture picture;
        Drawing drawing;
        const auto corner = [&](Point p) { return drawing.add(onGrid(p.x), onGrid(p.y), colour); };
        const ImDrawIdx ia = corner(a), ib = corner(b), ic = corner(c), id = corner(d);
        drawing.triangle(ia, ib, ic);
        drawing.triangle(ic, id, ia);
        picture.paint(drawing, painter);

        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int times = covers(a, b, c, x, y) + covers(c, d, a, x, y);
                const Uint32 expected = times == 0   ? kUnder
                                        : times == 1 ? blendedOnce
                                                     : blendedTwice;
                ASSERT_EQ(picture.at(x, y), expected)
                    << "pixel (" << x << ", " << y << ") of the triangles (" << a.x << ", " << a.y
                    << ") (" << b.x << ", " << b.y << ") (" << c.x << ", " << c.y << ") and ("
                    << c.x << ", " << c.y << ") (" << d.x << ", " << d.y << ") (" << a.x << ", "
                    << a.y << ") in quarter pixels, covered " << times << " times";
            }
        }
    }
}

// ImGui's rectangle (a b c, a c d, sides along the axes) is painted by a path of its own; it
// is to paint what the same corners as two triangles in another order paint.
TEST_F(Painter, ARectangleIsPaintedAsItsTwoTrianglesAre) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        ImU32 colour;
        ImVec2 uv0, uv1;
    };
    const float texel = 1.0f / TestTexture::kWidth;
    const Case cases[] = {
        {"opaque, on whole pixels", 2.0f, 3.0f, 9.0f, 7.0f, IM_COL32(200, 10, 30, 255),
         kOpaqueTexel, kOpaqueTexel},
        {"translucent, on fractions", 2.3f, 3.7f, 17.5f, 11.5f, IM_COL32(20, 220, 90, 100),
         kOpaqueTexel, kOpaqueTexel},
        {"past the picture's sides", -5.0f, -2.0f, 30.0f, 4.0f, IM_COL32(9, 9, 240, 180),
         kOpaqueTexel, kOpaqueTexel},
        {"a glyph at its size", 4.0f, 5.0f, 12.0f, 13.0f, IM_COL32(255, 255, 255, 255),
         ImVec2(2 * texel, 3 * texel), ImVec2(10 * texel, 11 * texel)},
        {"a glyph on fractions", 4.4f, 5.4f, 12.4f, 13.4f, IM_COL32(250, 200, 100, 230),
         ImVec2(2 * texel, 3 * texel), ImVec2(10 * texel, 11 * texel)},
        {"a texture scaled", 1.0f, 1.0f, 21.0f, 17.0f, IM_COL32(255, 255, 255, 255),
         ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        const auto corners = [&](Drawing& drawing) {
            drawing.add(c.x0, c.y0, c.colour, c.uv0);
            drawing.add(c.x1, c.y0, c.colour, ImVec2(c.uv1.x, c.uv0.y));
            drawing.add(c.x1, c.y1, c.colour, c.uv1);
            drawing.add(c.x0, c.y1, c.colour, ImVec2(c.uv0.x, c.uv1.y));
        };
        Picture rectangle;
        Drawing asRectangle;
        corners(asRectangle);
        asRectangle.indices = {0, 1, 2, 0, 2, 3};
        rectangle.paint(asRectangle, painter);
        Picture triangles;
        Drawing asTriangles;
        corners(asTriangles);
        asTriangles.indices = {1, 2, 3, 3, 0, 1};
        triangles.paint(asTriangles, painter);
        int changed = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                ASSERT_EQ(rectangle.at(x, y), triangles.at(x, y))
                    << c.what << ": pixel (" << x << ", " << y << ")";
                changed += rectangle.at(x, y) != kUnder;
            }
        }
        EXPECT_GT(changed, 0) << c.what;
    }
}

TEST_F(Painter, NothingOutsideTheClipRectangleChanges) {
    Drawing drawing;
    drawing.add(-4.0f, -4.0f, kWhite);
    drawing.add(40.0f, -4.0f, kWhite);
    drawing.add(-4.0f, 40.0f, kWhite);
    drawing.triangle(0, 1, 2);
    drawing.add(0.0f, 0.0f, kWhite);
    drawing.add(kSide, 0.0f, kWhite);
    drawing.add(kSide, kSide, kWhite);
    drawing.add(0.0f, kSide, kWhite);
    drawing.indices.insert(drawing.indices.end(), {3, 4, 5, 3, 5, 6});
    drawing.clip = ImVec4(5.0f, 6.0f, 15.0f, 13.0f);
    Picture picture;
    picture.paint(drawing, painter);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 6 && y < 13;
            EXPECT_EQ(picture.at(x, y), inside ? 0xFFFFFFFFu : kUnder) << x << ", " << y;
        }
    }
}

// The colour over the picture by its alpha, its texel's alpha weighing too, the picture's own
// alpha kept, alike in either order of red and blue.
TEST_F(Painter, AColourIsBlendedOverThePictureByItsAlpha) {
    struct Case {
        ImU32 colour;
        SDL_Color expected;  // over kUnder: red 0x20, green 0x40, blue 0x60
        int within;          // of each channel
    };
    const Case cases[] = {
        {IM_COL32(250, 5, 99, 255), {250, 5, 99, 255}, 0},
        {IM_COL32(250, 5, 99, 0), {0x20, 0x40, 0x60, 255}, 0},
        {IM_COL32(224, 192, 160, 128),
         {(0x20 + 224) / 2, (0x40 + 192) / 2, (0x60 + 160) / 2, 255},
         1},
        {IM_COL32(255, 255, 255, 64),
         {0x20 + (255 - 0x20) / 4, 0x40 + (255 - 0x40) / 4, 0x60 + (255 - 0x60) / 4, 255},
         1},
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const Case& c : cases) {
            Picture picture(format);
            Drawing drawing;
            drawing.add(0.0f, 0.0f, c.colour);
            drawing.add(kSide, 0.0f, c.colour);
            drawing.add(kSide, kSide, c.colour);
            drawing.add(0.0f, kSide, c.colour);
            drawing.indices = {0, 1, 2, 0, 2, 3};
            picture.paint(drawing, painter);
            // A triangle's pixels, by the other path, too.
            Picture triangle(format);
            Drawing slanted;
            slanted.add(0.0f, 0.0f, c.colour);
            slanted.add(kSide, 0.0f, c.colour);
            slanted.add(0.0f, kSide, c.colour);
            slanted.triangle(0, 1, 2);
            triangle.paint(slanted, painter);
            for (const SDL_Color shown : {picture.colourAt(7, 7), triangle.colourAt(2, 2)}) {
                EXPECT_NEAR(shown.r, c.expected.r, c.within) << SDL_GetPixelFormatName(format);
                EXPECT_NEAR(shown.g, c.expected.g, c.within) << SDL_GetPixelFormatName(format);
                EXPECT_NEAR(shown.b, c.expected.b, c.within) << SDL_GetPixelFormatName(format);
                EXPECT_EQ(shown.a, 255) << SDL_GetPixelFormatName(format);
            }
        }
    }
}

TEST(PanelPainterFormats, PaintsTheFormatsWithRedGreenAndBlueInTheLowBytes) {
    const struct {
        Uint32 format;
        bool paints;
    } cases[] = {
        {SDL_PIXELFORMAT_ARGB8888, true},  {SDL_PIXELFORMAT_RGB888, true},
        {SDL_PIXELFORMAT_ABGR8888, true},  {SDL_PIXELFORMAT_BGR888, true},
        {SDL_PIXELFORMAT_RGBA8888, false}, {SDL_PIXELFORMAT_RGB565, false},
        {SDL_PIXELFORMAT_RGB24, false},
    };
    for (const auto& c : cases) {
        SDL_PixelFormat* format = SDL_AllocFormat(c.format);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(PanelPainter::paints(*format), c.paints) << SDL_GetPixelFormatName(c.format);
        SDL_FreeFormat(format);
    }
}

}  // namespace
