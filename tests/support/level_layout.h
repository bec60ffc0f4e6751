#pragma once

// Level one as the tests expect it, in world pixels: their own copy, written out by hand, so
// that a change to the game's level table shows up as a failing test.

#include <SDL.h>

namespace layout {

constexpr int kLevelWidth = 1440;  // pixels
constexpr int kSpawnX = 100;       // pixels
constexpr int kSpawnY = 100;       // pixels

// The objects in the order the frame builds them.
constexpr SDL_Rect kFloatingBlock{320, 280, 80, 80};
constexpr SDL_Rect kLeftPillar{160, 360, 40, 80};
constexpr SDL_Rect kRightPillar{240, 360, 40, 80};
constexpr SDL_Rect kLeftGround{0, 440, 640, 40};
constexpr SDL_Rect kRightGround{800, 440, 640, 40};
constexpr SDL_Rect kPowerup{520, 320, 20, 20};

constexpr SDL_Rect kBlocks[] = {kFloatingBlock, kLeftPillar, kRightPillar, kLeftGround,
                                kRightGround};

}  // namespace layout
