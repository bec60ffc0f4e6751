#pragma once

#include <SDL.h>

// The game's four keys between a keyboard state array, as SDL_GetKeyboardState gives it, and a
// script's key bits (kKeyLeft, kKeyRight, kKeyJump, kKeySprint).

// Sets the four keys from the bits; every other key stays as it is.
void holdKeys(Uint8* keys, unsigned held);

// The four keys held in the array, as bits.
unsigned heldKeys(const Uint8* keys);
