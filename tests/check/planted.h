#pragma once

// The planted faults the model works out (tests/model/check_tables.py): a level and a gravity
// under which a property breaks, the fewest frames any script takes to break it, the block
// concerned and where that frame starts and ends.

#include <SDL.h>

#include <vector>

struct PlantedCase {
    const char* what;
    const char* property;
    bool levelOne;  // or the blocks below, in their order
    std::vector<SDL_Rect> blocks;
    SDL_Point spawn;
    int gravity;  // pixels per second squared
    int frames;   // the fewest: every script of fewer frames keeps the property
    int block;    // the block concerned, counted from 1 in the level's order; 0 for none
    SDL_Point from;
    SDL_Point to;
};

#include "check_cases.inc"
