#include "powerup.h"

#include "player.h"

constexpr int kPowerupSize = 20;  // pixels, whatever the caller

Powerup::Powerup(int x, int y, SDL_Renderer** renderer, Player* player, int cameraX) {
    rect = SDL_Rect{x, y, kPowerupSize, kPowerupSize};
    this->renderer = renderer;
    type = kPowerupKind;
    SDL_Rect screen = rect;
    screen.x = rect.x - cameraX;
    // Resolved before drawing, so the frame that picks it up already hides it.
    if (player->check(rect, type) == 0) {
        SDL_SetRenderDrawColor(*this->renderer, 255, 255, 0, 255);
        SDL_RenderFillRect(*this->renderer, &screen);
    }
}
