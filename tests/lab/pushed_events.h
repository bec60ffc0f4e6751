#pragma once

#include <SDL.h>

// A left button's press or release, or the pointer's move with `held` buttons down, queued as
// SDL queues the window's events, for the lab's next tick to take.
inline void pushMouse(Uint32 type, int x, int y, Uint32 held = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = held;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&event);
}
