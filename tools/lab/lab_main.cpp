#include "lab_main.h"

#include "constants.h"
#include "core.h"
#include "hang_up.h"
#include "lab.h"
#include "message.h"
#include "options.h"
#include "pacer.h"
#include "recording_file.h"
#include "sprite_sheet.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kProgram = "platform-lab";

namespace {

int labFail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

// The lab is closing, so a recording that cannot go where it was asked to goes to a new file
// in the working directory, or else in the temporary folder, rather than being lost.
void rescue(const Lab& lab) {
    const char* tmp = std::getenv("TMPDIR");
    for (const std::string& folder : {std::string(), std::string(tmp != nullptr ? tmp : "/tmp")}) {
        std::string error;
        const std::string path = lab.saveAnew(folder, error);
        if (!path.empty()) {
            labFail(kExitFailure, "the recording is kept in " + inQuotes(path) + " instead");
            return;
        }
        labFail(kExitFailure, error);
    }
}

// Writes what closing the lab owes: the recording and the trace. Each failure is reported.
int writeOutputs(const Lab& lab, const LabOptions& options) {
    int status = 0;
    std::string error;
    if (!options.record.empty() && !saveScript(lab.recording, options.record, error)) {
        status = labFail(kExitFailure, error);
        rescue(lab);
    }
    if (!options.trace.empty() && !saveTrace(lab.recording, options.trace, error)) {
        status = labFail(kExitFailure, error);
    }
    return status;
}

}  // namespace

int labMain(int argc, char** argv) {
    catchHangUp();
    LabOptions options;
    std::string error;
    if (!parseLabArguments(argc, argv, options, error)) {
        return labFail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        std::fputs(labUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    std::optional<std::vector<KeyRun>> runs;
    int status = 0;
    if (!options.script.empty() && !readLabScript(options.script, runs.emplace(), error, status)) {
        return labFail(status, error);
    }
    std::vector<KeyRun> ghostRuns;
    if (!options.ghost.empty() && !readLabScript(options.ghost, ghostRuns, error, status)) {
        return labFail(status, error);
    }
    if (!checkLabOutputs(options, error, status)) {
        return labFail(status, error);
    }

    // The game's own start-up would end with the game's name and a hint at the dummy driver,
    // which gives a lab nobody can see.
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || runsWithoutDisplay()) {
        SDL_Quit();
        return labFail(kExitFailure,
                       "needs a display for its window, and none is reachable (is DISPLAY set?)");
    }
    Lab lab;
    lab.recordPath = options.record;
    lab.core.init();
    if (!lab.start(runs, spriteSheetPath(), error)) {
        lab.stop();
        lab.core.close();
        return labFail(kExitFailure, error);
    }
    if (!options.ghost.empty()) {
        lab.ghost.loadScript(lab.core, ghostRuns, options.ghost);
    }
    FramePacer pacer;
    while (!lab.quit) {
        lab.tick();
        pacer.wait();
    }
    status = writeOutputs(lab, options);
    lab.stop();
    lab.core.close();
    return status;
}
