#include "lab/ghost.h"

#include "common/level_frames.h"
#include "common/script_player.h"
#include "lab/frame_player.h"
#include "player.h"

#include <algorithm>
#include <cstddef>
#include <utility>

void Ghost::loadScript(Core& core, const Level& level, const std::vector<KeyRun>& runs,
                       const std::string& name) {
    script.clear();
    // The ghost's player never draws, so it needs no sheet.
    Player player = sheetlessPlayer(core);
    LevelFrames frames(core, level, player);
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

void Ghost::showBranch(const Branch& chosen, const Recording& take) {
    branch = chosen.take;
    const std::int64_t shared = std::min(sharedFrames(take, branch), take.played());
    branch.states.assign(take.states.begin(),
                         take.states.begin() + static_cast<std::ptrdiff_t>(shared) + 1);
    branchNumber = chosen.number;
    source = Source::kBranch;
}

void Ghost::playTo(FramePlayer& frames, std::int64_t frame, std::int64_t most) {
    if (source == Source::kBranch && branchNumber != 0) {
        frames.playRecorded(branch, frame, most);
    }
}

void Ghost::keepBeforeEdit(Recording run) {
    beforeEdit = std::move(run);
    hasBeforeEdit = true;
    source = Source::kBeforeEdit;
}

void Ghost::keepSolution(Recording run) {
    solution = std::move(run);
    hasSolution = true;
    source = Source::kSolution;
}

const Recording* Ghost::shown() const {
    if (source == Source::kScript) {
        return hasScript ? &script : nullptr;
    }
    if (source == Source::kBeforeEdit) {
        return hasBeforeEdit ? &beforeEdit : nullptr;
    }
    if (source == Source::kSolution) {
        return hasSolution ? &solution : nullptr;
    }
    return branchNumber != 0 ? &branch : nullptr;
}

const FrameState* Ghost::at(std::int64_t frame) const {
    const Recording* recording = shown();
    if (recording == nullptr || frame < 0 || frame > recording->played()) {
        return nullptr;
    }
    return &recording->states[static_cast<std::size_t>(frame)];
}
