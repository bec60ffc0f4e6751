#include "entity.h"

// Each derived constructor sets the fields it uses; the base sets none.
Entity::Entity() {}

SDL_Rect Entity::getRectangle() {
    return rect;
}

void Entity::fillOnScreen(SDL_Renderer* renderer, SDL_Rect world, int cameraX, SDL_Color colour) {
    if (renderer == nullptr) {
        return;
    }
    SDL_Rect screen = world;
    screen.x = world.x - cameraX;
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(renderer, &screen);
}
