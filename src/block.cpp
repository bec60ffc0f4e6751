#include "block.h"

#include "constants.h"
#include "player.h"

Block::Block(int x, int y, int w, int h, SDL_Renderer** renderer, Player* player, int cameraX) {
    rect = SDL_Rect{x, y, w, h};
    this->renderer = renderer;
    type = kSolidBlock;
    SDL_Rect screen = rect;
    screen.x = rect.x - cameraX;
    SDL_SetRenderDrawColor(*this->renderer, kBlockColour.r, kBlockColour.g, kBlockColour.b,
                           kBlockColour.a);
    SDL_RenderFillRect(*this->renderer, &screen);
    player->check(rect, type);
}
