#include "level.h"

#include <utility>

Level::Level(std::vector<Object> objects, int width, SDL_Point spawn)
    : objects_(std::move(objects)), width_(width), spawn_(spawn) {}

Level buildLevelOne(int unit) {
    std::vector<Level::Object> objects;
    objects.reserve(std::size(kLevelOne));
    for (const LevelObject& object : kLevelOne) {
        objects.push_back(Level::Object{object.kind, worldRect(object, unit)});
    }
    return Level(std::move(objects), kLevelWidthUnits * unit, SDL_Point{kSpawnX, kSpawnY});
}
