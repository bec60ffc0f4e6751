#pragma once

// Keyboard state arrays, as SDL_GetKeyboardState gives them, holding the game's keys.

#include <SDL.h>

namespace support {

// The keys the game reads: the arrows run, space jumps, left shift sprints.
struct HeldKeys {
    bool left = false;
    bool right = false;
    bool jump = false;
    bool sprint = false;
};

class KeyboardState {
  public:
    Uint8 state[SDL_NUM_SCANCODES] = {};

    KeyboardState() = default;
    explicit KeyboardState(HeldKeys held);
    // Keys named by letters: L left, R right, J space (jump), S left shift (sprint). Another
    // letter fails the test.
    explicit KeyboardState(const char* letters);
};

}  // namespace support
