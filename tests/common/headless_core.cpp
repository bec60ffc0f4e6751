#include "headless_core.h"

#include <cstdio>

namespace commontest {

HeadlessCore::HeadlessCore() {
    core.init();
    renderer = core.renderer;
    core.renderer = nullptr;
    // The sheet is never drawn; its message about the missing renderer goes nowhere.
    std::FILE* quiet = std::tmpfile();
    player.emplace(&core.renderer, "textures/player.png", quiet != nullptr ? quiet : stderr);
    if (quiet != nullptr) {
        std::fclose(quiet);
    }
}

HeadlessCore::~HeadlessCore() {
    player.reset();
    core.renderer = renderer;
    core.close();
}

}  // namespace commontest
