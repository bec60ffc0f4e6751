#pragma once

#include "constants.h"
#include "entity.h"

#include <SDL.h>

#include <cstddef>
#include <vector>

// Level one's layout. The frame builds these objects in this order, every frame, and each
// sees the corrections made by those before it, so the order is part of the level.
struct LevelObject {
    int kind;  // kSolidBlock or kPowerupKind
    int x;     // grid units
    int y;     // grid units
    int w;     // grid units; a power-up has a size of its own and ignores w and h
    int h;     // grid units
};

constexpr int kLevelWidthUnits = 36;  // grid units
constexpr int kSpawnX = 100;          // pixels, not grid units
constexpr int kSpawnY = 100;          // pixels, not grid units

constexpr LevelObject kLevelOne[] = {
    {kSolidBlock, 8, 7, 2, 2},     // the floating block
    {kSolidBlock, 4, 9, 1, 2},     // the left pillar
    {kSolidBlock, 6, 9, 1, 2},     // the right pillar
    {kSolidBlock, 0, 11, 16, 1},   // the left ground strip
    {kSolidBlock, 20, 11, 16, 1},  // the right ground strip
    {kPowerupKind, 13, 8, 0, 0},   // the power-up
};

// An object's rectangle in world pixels for a grid unit of `unit` pixels.
constexpr SDL_Rect worldRect(const LevelObject& object, int unit) {
    if (object.kind == kPowerupKind) {
        return SDL_Rect{object.x * unit, object.y * unit, kPowerupSize, kPowerupSize};
    }
    return SDL_Rect{object.x * unit, object.y * unit, object.w * unit, object.h * unit};
}

// A level as the frame plays it: its objects in world pixels, in the level's order (the order
// the frame builds and resolves them), its width and the player's spawn point.
class Level {
  public:
    struct Object {
        int kind;       // kSolidBlock or kPowerupKind
        SDL_Rect rect;  // world pixels; a power-up's is kPowerupSize square
    };

    Level(std::vector<Object> objects, int width, SDL_Point spawn);

    const std::vector<Object>& objects() const { return objects_; }
    int width() const { return width_; }        // pixels, what the camera scrolls over
    SDL_Point spawn() const { return spawn_; }  // the player's top-left corner, world pixels

  private:
    std::vector<Object> objects_;
    int width_;
    SDL_Point spawn_;
};

// Level one for a grid unit of `unit` pixels, built from kLevelOne.
Level buildLevelOne(int unit);
