#include "replay.h"

#include "replay_detail.h"

#include <cstdlib>

int runReplay(const ReplayOptions& options, const Level* level, const std::vector<KeyRun>& runs,
              const std::vector<KeyRun>& ghost, const std::vector<CheckLine>& checks,
              const std::vector<CheckLine>& ghostChecks) {
    // Chosen here, over anything in the environment: the tool never shows a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    replaying::Replay replay(options, level, runs, ghost, checks, ghostChecks);
    return replay.run();
}
