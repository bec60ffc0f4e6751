#pragma once

#include "common/level_frames.h"
#include "core.h"
#include "player.h"

#include <SDL.h>

#include <optional>

namespace commontest {

// A core started on the dummy driver with its renderer slot emptied, so that its frames draw
// nothing, and a player for it that never draws.
class HeadlessCore {
  public:
    Core core;
    std::optional<Player> player;

    HeadlessCore();
    ~HeadlessCore();
    HeadlessCore(const HeadlessCore&) = delete;
    HeadlessCore& operator=(const HeadlessCore&) = delete;

  private:
    std::optional<DrawTarget> headless;  // the slot emptied while the core lives
};

}  // namespace commontest
