#include "lab/panel_painter.h"

#include "lab/panel_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace painting {

void Painting::rectangle(const Corner& a, const Corner& c, const Clip& clip) const {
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
            texture.alpha +
            static_cast<std::ptrdiff_t>(texelRow(a.v + (static_cast<float>(y) + 0.5f - a.y) * dv)) *
                texture.width;
        Uint32* row = target.row(y);
        for (int x = x0; x < x1; ++x) {
            const int column = atSize
                                   ? std::min(firstColumn + (x - x0), texture.width - 1)
                                   : texelColumn(a.u + (static_cast<float>(x) + 0.5f - a.x) * du);
            const unsigned weight = weights[texels[column]];
            if (weight != 0) {
                row[x] = blend(row[x], rgb, weight);
            }
        }
    }
}

}  // namespace painting

using namespace painting;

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

// Marks a command as a picture's: the painter copies it instead of calling this.
void PanelPainter::pictureMark(const ImDrawList*, const ImDrawCmd*) {}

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
            if (command.UserCallback == pictureMark) {
                const Picture& shown = *static_cast<const Picture*>(command.UserCallbackData);
                SDL_Rect within{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
                SDL_Rect to{pixelAt((shown.at.x - offset.x) * scale.x),
                            pixelAt((shown.at.y - offset.y) * scale.y),
                            pixelAt(shown.size.x * scale.x), pixelAt(shown.size.y * scale.y)};
                SDL_SetClipRect(&target, &within);
                SDL_BlitScaled(shown.surface, nullptr, &target, &to);
                SDL_SetClipRect(&target, nullptr);
                continue;
            }
            if (command.UserCallback != nullptr) {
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

void PanelPainter::addPicture(ImDrawList& list, Picture& picture) {
    list.AddCallback(pictureMark, &picture);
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
