#include "lab_main.h"

#include "core.h"
#include "exit_status.h"
#include "failure.h"
#include "lab.h"
#include "lab_options.h"
#include "message.h"
#include "pacer.h"
#include "recording_file.h"
#include "script_file.h"
#include "sprite_sheet.h"
#include "stop_signal.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The lab is closing, so a recording that cannot go where it was asked to goes to a new file
// in the working directory, or else in the temporary folder, rather than being lost.
void rescue(const Lab& lab) {
    const char* tmp = std::getenv("TMPDIR");
    for (const std::string& folder : {std::string(), std::string(tmp != nullptr ? tmp : "/tmp")}) {
        std::string error;
        const std::string path = lab.saveAnew(folder, error);
        if (!path.empty()) {
            fail(kExitFailure, "the recording is kept in " + inQuotes(path) + " instead");
            return;
        }
        fail(kExitFailure, error);
    }
}

// Writes what closing the lab owes: the recording and the trace. Each failure is reported.
int writeOutputs(const Lab& lab, const Options& options) {
    int status = 0;
    std::string error;
    if (!options.record.empty() && !saveScript(lab.recording, options.record, error)) {
        status = fail(kExitFailure, error);
        rescue(lab);
    }
    if (!options.trace.empty() && !saveTrace(lab.recording, options.trace, error)) {
        status = fail(kExitFailure, error);
    }
    return status;
}

}  // namespace

int labMain(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseLabOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(labUsage());
    }
    std::optional<std::vector<KeyRun>> runs;
    Failure failure;
    if (!options.script.empty() && !readScriptArgument(options.script, runs.emplace(), failure)) {
        return fail(failure);
    }
    std::vector<KeyRun> ghostRuns;
    if (!options.ghost.empty() && !readScriptFile(options.ghost, "script", ghostRuns, failure)) {
        return fail(failure);
    }
    if (!checkLabOutputs(options, failure)) {
        return fail(failure);
    }
    if (stopRequested()) {
        return fail(kExitInterrupted, "interrupted before the window opened");
    }

    // The game's own start-up would end with the game's name and a hint at the dummy driver,
    // which gives a lab nobody can see.
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || runsWithoutDisplay()) {
        SDL_Quit();
        return fail(kExitFailure,
                    "needs a display for its window, and none is reachable (is DISPLAY set?)");
    }
    Lab lab;
    lab.recordPath = options.record;
    lab.core.init();
    if (!lab.start(runs, spriteSheetPath(), error)) {
        lab.stop();
        lab.core.close();
        return fail(kExitFailure, error);
    }
    if (!options.ghost.empty()) {
        lab.ghost.loadScript(lab.core, ghostRuns, options.ghost);
    }
    FramePacer pacer;
    while (!lab.quit) {
        lab.tick();
        pacer.wait();
    }
    const int status = writeOutputs(lab, options);
    lab.stop();
    lab.core.close();
    return status;
}
