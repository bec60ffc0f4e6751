#include "replay/replay.h"

#include "common/level_frames.h"
#include "replay/replay_detail.h"

int runReplay(const ReplayOptions& options, const Level* level, const std::vector<KeyRun>& runs,
              const std::vector<KeyRun>& ghost, const std::vector<CheckLine>& checks,
              const std::vector<CheckLine>& ghostChecks) {
    chooseHeadlessDrivers();
    replaying::Replay replay(options, level, runs, ghost, checks, ghostChecks);
    return replay.run();
}
