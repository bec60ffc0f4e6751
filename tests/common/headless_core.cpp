/*
 * Starts the core, then empties its renderer slot, then makes the player, and undoes these steps
 * in reverse.
 */
#include "headless_core.h"

#include "common/level_frames.h"

namespace commontest {

HeadlessCore::HeadlessCore() {
    core.init();
    headless.emplace(core, nullptr);
    player.emplace(sheetlessPlayer(core));
}

HeadlessCore::~HeadlessCore() {
    player.reset();
    headless.reset();
    core.close();
}

}  // namespace commontest
