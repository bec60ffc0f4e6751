#include "lab/lab_picture.h"

#include "lab/panel.h"
#include "lab/panel_painter.h"

#include <cstddef>
#include <cstring>

bool LabPicture::make(const Core& core, std::string& error) {
    // The window's own format, so that the game's drawing blends as it does in its window,
    // unless the panel cannot be painted in it.
    viewPicture = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                 SDL_GetWindowPixelFormat(core.window));
    if (viewPicture != nullptr && !PanelPainter::paints(*viewPicture->format)) {
        SDL_FreeSurface(viewPicture);
        viewPicture = SDL_CreateRGBSurfaceWithFormat(0, core.screenWidth, core.screenHeight, 32,
                                                     SDL_PIXELFORMAT_RGB888);
    }
    drawer = viewPicture != nullptr ? SDL_CreateSoftwareRenderer(viewPicture) : nullptr;
    frame = viewPicture != nullptr
                ? SDL_CreateTexture(renderer, viewPicture->format->format,
                                    SDL_TEXTUREACCESS_STREAMING, kLabWidth, kLabHeight)
                : nullptr;
    if (frame == nullptr || drawer == nullptr) {
        error = std::string("cannot make the lab's picture: ") + SDL_GetError();
        return false;
    }
    // Copied as it is: the picture is opaque, and blending would only cost time.
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    return true;
}

void LabPicture::free() {
    aimCanvas(nullptr, 0);
    if (frame != nullptr) {
        SDL_DestroyTexture(frame);
        frame = nullptr;
    }
    if (drawer != nullptr) {
        SDL_DestroyRenderer(drawer);
        drawer = nullptr;
    }
    SDL_FreeSurface(viewPicture);
    viewPicture = nullptr;
}

bool LabPicture::aimCanvas(void* pixels, int pitch) {
    if (composed != nullptr && composed->pixels == pixels && composed->pitch == pitch) {
        return true;
    }
    if (composedDrawer != nullptr) {
        SDL_DestroyRenderer(composedDrawer);
        composedDrawer = nullptr;
    }
    SDL_FreeSurface(composed);
    composed = nullptr;
    if (pixels == nullptr) {
        return false;
    }
    composed = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kLabWidth, kLabHeight, 32, pitch,
                                                  viewPicture->format->format);
    composedDrawer = composed != nullptr ? SDL_CreateSoftwareRenderer(composed) : nullptr;
    return composedDrawer != nullptr;
}

void* LabPicture::windowPixels(const Core& core, int& pitch) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(core.window);
    if (surface == nullptr || surface->w != kLabWidth || surface->h != kLabHeight ||
        surface->format->format != viewPicture->format->format) {
        return nullptr;
    }
    SDL_RenderFlush(renderer);
    pitch = surface->pitch;
    return surface->pixels;
}

bool LabPicture::begin(const Core& core) {
    // The software renderer draws into the window's own picture, so the lab's is composed
    // there, saving a copy of the whole window a frame; any other renderer is handed it in
    // the frame's texture.
    int pitch = 0;
    void* pixels = windowPixels(core, pitch);
    inWindow = pixels != nullptr;
    if (!inWindow && SDL_LockTexture(frame, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    aimed = aimCanvas(pixels, pitch);
    if (!aimed) {
        return true;
    }
    // Every pixel is drawn afresh: a locked texture need not hold what it held.
    const std::size_t viewRow = static_cast<std::size_t>(viewPicture->w) * sizeof(Uint32);
    for (int y = 0; y < viewPicture->h; ++y) {
        std::memcpy(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                    static_cast<const Uint8*>(viewPicture->pixels) +
                        static_cast<std::ptrdiff_t>(y) * viewPicture->pitch,
                    viewRow);
    }
    const Uint32 panel =
        SDL_MapRGBA(composed->format, kPanelColour.r, kPanelColour.g, kPanelColour.b, 255);
    PanelPainter::fill(*composed, {viewPicture->w, 0, kLabWidth - viewPicture->w, viewPicture->h},
                       panel);
    PanelPainter::fill(*composed, {0, viewPicture->h, kLabWidth, kLabHeight - viewPicture->h},
                       panel);
    return true;
}

void LabPicture::show() {
    if (!inWindow) {
        SDL_UnlockTexture(frame);
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer, &width, &height) == 0 &&
            (width > kLabWidth || height > kLabHeight)) {
            const SDL_Color& c = kPanelColour;
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer);  // a window made larger than the lab's picture
        }
        const SDL_Rect all{0, 0, kLabWidth, kLabHeight};
        SDL_RenderCopy(renderer, frame, nullptr, &all);
    }
    SDL_RenderPresent(renderer);
}
