#include "ghost.h"

#include "camera.h"
#include "constants.h"
#include "core.h"
#include "key_state.h"
#include "level.h"
#include "player.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

void Ghost::loadScript(Core& core, const std::vector<KeyRun>& runs, const std::string& name) {
    script.clear();
    // The ghost's player never draws: its sheet is not needed, and failing to load it is no news.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    Player player(&core.renderer, kSpriteSheet, quiet != nullptr ? quiet : stderr);
    if (quiet != nullptr) {
        std::fclose(quiet);
    }
    Camera camera(kLevelWidthUnits * core.unit, core.screenWidth);
    restoreState(script.current(), player, camera);
    SDL_Renderer* const drawer = core.renderer;
    core.renderer = nullptr;  // headless: nothing is drawn
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    for (const KeyRun& run : runs) {
        if (run.param != nullptr) {
            applySet(run, player.motion);
            continue;
        }
        holdKeys(keys, run.keys);
        for (std::int64_t i = 0; i < run.count && !script.full(); ++i) {
            core.levelOneFrame(player, camera, keys);
            script.add(run.keys, captureState(player, camera), player.motion);
        }
    }
    core.renderer = drawer;
    script.seek(0);
    hasScript = true;
    scriptName = name;
    source = Source::kScript;
}

void Ghost::keepTake(Recording take) {
    previousTake = std::move(take);
    hasPreviousTake = true;
    if (!hasScript) {
        source = Source::kPreviousTake;
    }
}

const Recording* Ghost::shown() const {
    if (source == Source::kScript) {
        return hasScript ? &script : nullptr;
    }
    return hasPreviousTake ? &previousTake : nullptr;
}

const FrameState* Ghost::at(std::int64_t frame) const {
    const Recording* recording = shown();
    if (recording == nullptr || frame < 0 || frame > recording->total()) {
        return nullptr;
    }
    return &recording->states[static_cast<std::size_t>(frame)];
}
