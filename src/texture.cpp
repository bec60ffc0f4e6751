#include "texture.h"

#include <SDL_image.h>

#include <cstdio>

VantuTexture::VantuTexture() : texture(nullptr), width(0), height(0), renderer(nullptr) {
    IMG_Init(IMG_INIT_PNG);
}

void VantuTexture::setRenderer(SDL_Renderer** renderer) {
    this->renderer = renderer;
}

void VantuTexture::loadTexture(std::string path) {
    free();
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
        std::printf("Couldn't load %s\n", path.c_str());
        std::fflush(stdout);
        return;
    }
    texture = SDL_CreateTextureFromSurface(*renderer, surface);
    if (texture == nullptr) {
        std::printf("Couldn't to create texture from %s\n", path.c_str());
        std::fflush(stdout);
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
