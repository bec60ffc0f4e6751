#pragma once

#include <SDL.h>

// Kind codes by which the collision resolution tells level objects apart.
constexpr int kSolidBlock = 1;
constexpr int kPowerupKind = 2;

// The base record of the player, the blocks and the power-up.
class Entity {
  public:
    SDL_Rect rect;
    SDL_Renderer** renderer;
    int posX;
    int posY;
    int width;
    int height;
    int type;

    Entity();
    SDL_Rect getRectangle();
};
