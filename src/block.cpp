#include "block.h"

#include "constants.h"
#include "player.h"

Block::Block(int x, int y, int w, int h, SDL_Renderer** renderer, Player* player, int cameraX) {
    rect = SDL_Rect{x, y, w, h};
    this->renderer = renderer;
    type = kSolidBlock;
    draw(*this->renderer, rect, cameraX);
    player->check(rect, type);
}

void Block::draw(SDL_Renderer* renderer, SDL_Rect world, int cameraX) {
    fillOnScreen(renderer, world, cameraX, kBlockColour);
}
