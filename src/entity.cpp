#include "entity.h"

// Each derived constructor sets the fields it uses; the base sets none.
Entity::Entity() {}

SDL_Rect Entity::getRectangle() {
    return rect;
}
