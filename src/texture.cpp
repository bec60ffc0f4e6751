#include "texture.h"

#include <SDL_image.h>

#include <cstdio>
#include <utility>

VantuTexture::VantuTexture() : texture(nullptr), width(0), height(0), renderer(nullptr) {
    IMG_Init(IMG_INIT_PNG);
}

void VantuTexture::setRenderer(SDL_Renderer** renderer) {
    this->renderer = renderer;
}

void VantuTexture::loadTexture(std::string path) {
    loadTexture(std::move(path), stdout);
}

void VantuTexture::loadTexture(std::string path, std::FILE* report) {
    free();
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
        std::fprintf(report, "Couldn't load %s\n", path.c_str());
        std::fflush(report);
        return;
    }
    texture = SDL_CreateTextureFromSurface(*renderer, surface);
    if (texture == nullptr) {
        std::fprintf(report, "Couldn't to create texture from %s\n", path.c_str());
        std::fflush(report);
    } else {
        width = surface->w;
        height = surface->h;
    }
    SDL_FreeSurface(surface);
}

void VantuTexture::free() {
    if (texture == nullptr) {
        return;
    }
    SDL_DestroyTexture(texture);
    texture = nullptr;
    width = 0;
    height = 0;
}

// Takes the destination first, the reverse of SDL_RenderCopy's order.
void VantuTexture::render(SDL_Rect* dst, SDL_Rect* clip) {
    SDL_RenderCopy(*renderer, texture, clip, dst);
}

int VantuTexture::getWidth() {
    return width;
}

int VantuTexture::getHeight() {
    return height;
}
