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

    // Fills a world rectangle shifted left by cameraX in `colour`; nothing without a renderer.
    static void fillOnScreen(SDL_Renderer* renderer, SDL_Rect world, int cameraX, SDL_Color colour);
};
