#include "common/exit_status.h"
#include "common/failure.h"
#include "common/goal.h"
#include "common/script.h"
#include "common/stop_signal.h"
#include "common/tool_start.h"
#include "level.h"
#include "replay/replay.h"
#include "replay/replay_options.h"
#include "replay/steps.h"

#include <optional>
#include <vector>

namespace {

int replayMain(int argc, char** argv) {
    int status = checkStandardStreams();
    if (status != 0) {
        return status;
    }
    ReplayOptions options;
    bool done = false;
    status = readOptions(argc, argv, options, done);
    if (status != 0 || done) {
        return status;
    }
    std::vector<KeyRun> runs;
    std::vector<CheckLine> checks;
    status = readScript(options, runs, checks);
    if (status != 0) {
        return status;
    }
    runs.insert(runs.begin(), options.sets.begin(), options.sets.end());
    std::vector<KeyRun> ghost;
    std::vector<CheckLine> ghostChecks;
    status = readGhost(options, ghost, ghostChecks);
    if (status != 0) {
        return status;
    }
    std::optional<Level> level;
    status = readLevel(options, level);
    if (status != 0) {
        return status;
    }
    status = checkOutputs(options);
    if (status != 0) {
        return status;
    }
    if (stopRequested()) {
        return fail(kExitInterrupted, "interrupted before the first frame");
    }
    return runReplay(options, level ? &*level : nullptr, runs, ghost, checks, ghostChecks);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-replay", replayMain, argc, argv);
}
