#pragma once

#include "entity.h"

class Player;

// A solid block: drawn, then resolved against the player, as it is built.
class Block : public Entity {
  public:
    Block(int x, int y, int w, int h, SDL_Renderer** renderer, Player* player, int cameraX);

    // Draws a block's world rectangle shifted left by cameraX; draws nothing without a renderer.
    static void draw(SDL_Renderer* renderer, SDL_Rect world, int cameraX);
};
