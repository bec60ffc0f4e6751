// The tests of a frame against one block, shared by the properties (properties.cpp) and the
// tests themselves (block_tests.cpp) only; not part of check-lib's interface.
#pragma once

#include "check/frame_facts.h"

#include <SDL.h>

#include <cstdint>

namespace block_tests {

bool insideAt(std::int64_t x, std::int64_t y, const SDL_Rect& r);
bool tunnels(const FrameFacts& f, const SDL_Rect& r);
bool standsOn(const FrameFacts& f, const SDL_Rect& r);
bool under(const FrameFacts& f, const SDL_Rect& r);

}  // namespace block_tests
