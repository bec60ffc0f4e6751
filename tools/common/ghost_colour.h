#pragma once

#include <SDL.h>

// The colour a ghost, the run drawn to compare with, is drawn in by every tool: light blue.
constexpr SDL_Color kGhostColour = {0, 160, 255, 255};
