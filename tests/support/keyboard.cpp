#include "keyboard.h"

#include <gtest/gtest.h>

namespace support {

KeyboardState::KeyboardState(HeldKeys held) {
    state[SDL_SCANCODE_LEFT] = held.left ? 1 : 0;
    state[SDL_SCANCODE_RIGHT] = held.right ? 1 : 0;
    state[SDL_SCANCODE_SPACE] = held.jump ? 1 : 0;
    state[SDL_SCANCODE_LSHIFT] = held.sprint ? 1 : 0;
}

KeyboardState::KeyboardState(const char* letters) {
    for (const char* c = letters; *c != '\0'; ++c) {
        switch (*c) {
            case 'L':
                state[SDL_SCANCODE_LEFT] = 1;
                break;
            case 'R':
                state[SDL_SCANCODE_RIGHT] = 1;
                break;
            case 'J':
                state[SDL_SCANCODE_SPACE] = 1;
                break;
            case 'S':
                state[SDL_SCANCODE_LSHIFT] = 1;
                break;
            default:
                ADD_FAILURE() << "unknown key letter " << *c;
        }
    }
}

}  // namespace support
