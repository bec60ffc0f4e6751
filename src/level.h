#pragma once

#include "constants.h"
#include "entity.h"

#include <SDL.h>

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
