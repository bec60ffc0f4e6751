#include "powerup.h"

#include "constants.h"
#include "player.h"

Powerup::Powerup(int x, int y, SDL_Renderer** renderer, Player* player, int cameraX) {
    rect = SDL_Rect{x, y, kPowerupSize, kPowerupSize};
    this->renderer = renderer;
    type = kPowerupKind;
    // Resolved before drawing, so the frame that picks it up already hides it.
    if (player->check(rect, type) == 0) {
        draw(*this->renderer, rect, cameraX);
    }
}

void Powerup::draw(SDL_Renderer* renderer, SDL_Rect world, int cameraX) {
    fillOnScreen(renderer, world, cameraX, kPowerupColour);
}
