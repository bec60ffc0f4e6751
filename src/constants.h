#pragma once

#include <SDL.h>

// Facts of the game that more than one file needs.

constexpr float kTimeStep = 0.016f;  // seconds per frame, for the motion and for the pacing
constexpr int kScreenWidth = 640;    // pixels, the window's width
constexpr int kScreenHeight = 480;   // pixels, the window's height
constexpr int kUnitsAcross = 16;     // grid units across the window
constexpr int kPlayerSize = 40;      // pixels, the player's width and height
constexpr int kPowerupSize = 20;     // pixels, the power-up's width and height
constexpr const char* kSpriteSheet = "textures/player.png";  // relative to the working directory

// Colours as (red, green, blue, alpha).
constexpr SDL_Color kBackground{0, 0, 100, 255};  // dark blue, both screen phases
constexpr SDL_Color kBlockColour{0, 255, 0, 255};
constexpr SDL_Color kPowerupColour{255, 255, 0, 255};
