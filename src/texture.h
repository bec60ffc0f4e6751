#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

// A name the game's design fixes: the sprite sheet's texture.
// One image loaded into a texture of the renderer, drawn by clip rectangles.
// Destruction releases nothing: the texture goes with the renderer unless free() is called.
class VantuTexture {
  public:
    SDL_Texture* texture;
    int width;
    int height;
    SDL_Renderer** renderer;

    VantuTexture();
    void setRenderer(SDL_Renderer** renderer);
    void loadTexture(std::string path);
    // The same, with the two failure lines written to `report` instead of standard output.
    void loadTexture(std::string path, std::FILE* report);
    void free();
    void render(SDL_Rect* dst, SDL_Rect* clip);
    int getWidth();
    int getHeight();
};
