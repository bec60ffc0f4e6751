#include "ghost.h"

#include "level_frames.h"
#include "player.h"
#include "script_player.h"

#include <utility>

void Ghost::loadScript(Core& core, const std::vector<KeyRun>& runs, const std::string& name) {
    script.clear();
    // The ghost's player never draws, so it needs no sheet.
    Player player = sheetlessPlayer(core);
    LevelFrames frames(core, player);
    restoreState(script.current(), player, frames.camera);
    ScriptPlayer lines(runs);
    bool quit = false;
    while (!script.full() && lines.playNext(frames, quit)) {
        script.add(frames.held, captureState(player, frames.camera), player.motion);
    }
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
