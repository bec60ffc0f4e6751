#pragma once

#include "entity.h"

class Player;

// The power-up: resolved against the player, then drawn only while no power-up is running.
class Powerup : public Entity {
  public:
    Powerup(int x, int y, SDL_Renderer** renderer, Player* player, int cameraX);

    // Draws a power-up's world rectangle shifted left by cameraX; draws nothing without a
    // renderer.
    static void draw(SDL_Renderer* renderer, SDL_Rect world, int cameraX);
};
