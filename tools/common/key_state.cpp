/*
 * Translates in both directions between a keyboard state array and key bits by walking the same
 * key table.
 */
#include "common/key_state.h"

void holdKeys(Uint8* keys, unsigned held) {
    for (const GameKey& key : kGameKeys) {
        keys[key.scancode] = (held & key.bit) != 0 ? 1 : 0;
    }
}

unsigned heldKeys(const Uint8* keys) {
    unsigned held = 0;
    for (const GameKey& key : kGameKeys) {
        held |= keys[key.scancode] != 0 ? key.bit : 0u;
    }
    return held;
}
