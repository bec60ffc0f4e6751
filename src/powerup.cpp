#include "powerup.h"

#include "constants.h"
#include "player.h"

Powerup::Powerup(int x, int y, SDL_Renderer** renderer, Player* player, int cameraX) {
    rect = SDL_Rect{x, y, kPowerupSize, kPowerupSize};
    this->renderer = renderer;
    type = kPowerupKind;
    SDL_Rect screen = rect;
    screen.x = rect.x - cameraX;
    // Resolved before drawing, so the frame that picks it up already hides it.
    if (player->check(rect, type) == 0) {
        SDL_SetRenderDrawColor(*this->renderer, kPowerupColour.r, kPowerupColour.g,
                               kPowerupColour.b, kPowerupColour.a);
        SDL_RenderFillRect(*this->renderer, &screen);
    }
}
