#include "replay_frames.h"

#include "constants.h"
#include "core.h"
#include "csv.h"
#include "key_state.h"
#include "level.h"
#include "player.h"
#include "script.h"

ReplayFrames::ReplayFrames(Core& core, Player& player)
    : core(core),
      player(player),
      camera(kLevelWidthUnits * core.unit, core.screenWidth),
      keys{},
      held(0),
      frame(0) {}

void ReplayFrames::hold(unsigned keyBits) {
    held = keyBits;
    holdKeys(keys, keyBits);
}

bool ReplayFrames::step() {
    ++frame;
    return core.levelOneFrame(player, camera, keys);
}

std::size_t ReplayFrames::row(char* buffer) const {
    return formatRow(frameRow(frame, held, player, camera), buffer);
}

bool ReplayFrames::writeRow(BufferedOutput& out) const {
    char* at = out.room(kCsvRowCapacity);
    if (at == nullptr) {
        return false;
    }
    out.advance(row(at));
    return true;
}
