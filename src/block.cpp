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
    if (renderer == nullptr) {
        return;
    }
    SDL_Rect screen = world;
    screen.x = world.x - cameraX;
    SDL_SetRenderDrawColor(renderer, kBlockColour.r, kBlockColour.g, kBlockColour.b,
                           kBlockColour.a);
    SDL_RenderFillRect(renderer, &screen);
}
