#pragma once

#include "common/script.h"

#include <SDL.h>

// The game's four keys: each one's bit in a script's keys, its letter in a script, the CSV and
// the lab's panel, and the key the game reads. The CSV names them in this order.
struct GameKey {
    unsigned bit;
    char letter;
    SDL_Scancode scancode;
};

constexpr GameKey kGameKeys[] = {
    {kKeyLeft, 'L', SDL_SCANCODE_LEFT},
    {kKeyRight, 'R', SDL_SCANCODE_RIGHT},
    {kKeyJump, 'J', SDL_SCANCODE_SPACE},
    {kKeySprint, 'S', SDL_SCANCODE_LSHIFT},
};

// The four keys between a keyboard state array, as SDL_GetKeyboardState gives it, and a
// script's key bits.

// Sets the four keys from the bits; every other key stays as it is.
void holdKeys(Uint8* keys, unsigned held);

// The four keys held in the array, as bits.
unsigned heldKeys(const Uint8* keys);
