#include "key_state.h"

#include "script.h"

void holdKeys(Uint8* keys, unsigned held) {
    keys[SDL_SCANCODE_LEFT] = (held & kKeyLeft) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_RIGHT] = (held & kKeyRight) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_SPACE] = (held & kKeyJump) != 0 ? 1 : 0;
    keys[SDL_SCANCODE_LSHIFT] = (held & kKeySprint) != 0 ? 1 : 0;
}

unsigned heldKeys(const Uint8* keys) {
    return (keys[SDL_SCANCODE_LEFT] != 0 ? kKeyLeft : 0u) |
           (keys[SDL_SCANCODE_RIGHT] != 0 ? kKeyRight : 0u) |
           (keys[SDL_SCANCODE_SPACE] != 0 ? kKeyJump : 0u) |
           (keys[SDL_SCANCODE_LSHIFT] != 0 ? kKeySprint : 0u);
}
