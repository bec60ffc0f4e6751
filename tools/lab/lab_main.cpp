#include "lab/lab_main.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "common/message.h"
#include "common/script_file.h"
#include "common/sprite_sheet.h"
#include "common/stop_signal.h"
#include "core.h"
#include "lab/lab.h"
#include "lab/lab_options.h"
#include "lab/recording_file.h"
#include "pacer.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Writes with `save` (which makes a new file in the folder given, "" for the working
// directory, and gives its path or else empty with the error) in the working directory, or
// else in the temporary folder, and says where, `said` before the path and `after` after it.
// False when neither could take it.
bool keepAnew(const std::function<std::string(const std::string&, std::string&)>& save, int status,
              const std::string& said, const std::string& after = "") {
    const char* tmp = std::getenv("TMPDIR");
    for (const std::string& folder : {std::string(), std::string(tmp != nullptr ? tmp : "/tmp")}) {
        std::string error;
        const std::string path = save(folder, error);
        if (!path.empty()) {
            fail(status, said + inQuotes(path) + after);
            return true;
        }
        fail(kExitFailure, error);
    }
    return false;
}

// The lab is closing, so a recording that cannot go where it was asked to goes to a new file
// rather than being lost.
void rescue(const Lab& lab) {
    keepAnew(
        [&](const std::string& folder, std::string& error) {
            return TakeFiles::saveAnew(lab.take.recording, folder, error);
        },
        kExitFailure, "the recording is kept in ", " instead");
}

// Edits of the level not saved are kept in a new file, as a recording is rescued; false when
// no file could take them.
bool keepEditedLevel(Lab& lab) {
    return !lab.editMode.unsaved() || keepAnew(
                                          [&](const std::string& folder, std::string& error) {
                                              return lab.editMode.saveLevelAnew(lab, folder, error);
                                          },
                                          kExitDone, "the level's edits, not saved, are kept in ");
}

// Without --record, a take that no file read or saved holds is kept in a new file the same
// way, unless it was asked not to be; false when no file could take it.
bool keepTake(const Lab& lab) {
    return !lab.files.keepTake || lab.files.holds(lab.take.recording) ||
           keepAnew(
               [&](const std::string& folder, std::string& error) {
                   return TakeFiles::saveAnew(lab.take.recording, folder, error);
               },
               kExitDone, "the take, not saved, is kept in ");
}

// Writes what closing the lab owes: the take where its saves go (with its branches beside
// it) when --record asked for it, and the trace, every frame of the take played for it. Each
// failure is reported.
int writeOutputs(Lab& lab, const LabOptions& options) {
    int status = 0;
    lab.editMode.finish(lab);
    if (!keepEditedLevel(lab)) {
        status = kExitFailure;
    }
    lab.finishSave();
    if (options.record.empty()) {
        if (!keepTake(lab)) {
            status = kExitFailure;
        }
    } else {
        const bool started = lab.startSave(lab.files.recordPath);
        if (!started || !lab.finishSave()) {
            status = kExitFailure;
            if (!started) {
                fail(kExitFailure, lab.view.message);
            }
            rescue(lab);
        }
    }
    if (!options.trace.empty()) {
        lab.frames->playRecorded(lab.take.recording, lab.take.recording.total(),
                                 lab.take.recording.total());
        std::string error;
        if (!saveTrace(lab.take.recording, options.trace, error)) {
            status = fail(kExitFailure, error);
        }
    }
    return status;
}

}  // namespace

int labMain(int argc, char** argv) {
    LabOptions options;
    std::string error;
    if (!parseLabOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(labUsage());
    }
    if (options.version) {
        return printVersion();
    }
    std::optional<std::vector<KeyRun>> runs;
    std::vector<std::string> marks;
    std::vector<CheckLine> checks;
    Failure failure;
    if (!options.script.empty() &&
        !readScriptArgument(options.script, runs.emplace(), failure, &marks, &checks)) {
        return fail(failure);
    }
    std::vector<KeyRun> ghostRuns;
    if (!options.ghost.empty() && !readScriptFile(options.ghost, "script", ghostRuns, failure)) {
        return fail(failure);
    }
    std::optional<Level> level;
    if (!readLevelOption(options.level, level, failure)) {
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
    // Save writes to --record's file, else back to the script the take came from.
    lab.files.recordPath = !options.record.empty() || options.script == kStandardStreamArgument
                               ? options.record
                               : options.script;
    lab.files.saveBranches = !options.noBranches;
    lab.files.keepTake = !options.noKeepTake;
    if (!options.ghost.empty()) {
        lab.files.keptFiles.push_back({"the ghost script", options.ghost});
    }
    if (!options.trace.empty()) {
        lab.files.keptFiles.push_back({"--trace's file", options.trace});
    }
    lab.givenLevel = std::move(level);
    lab.take.levelName = levelName(options.level);
    lab.editMode.levelPath = options.level;
    lab.core.init();
    // Check lines name the level's objects; a number it does not have is a bad line.
    ScriptError bad{};
    if (!bindChecks(checks, objectBoxes(lab.level()), bad)) {
        lab.core.close();
        const std::string name =
            options.script == kStandardStreamArgument ? kStdinName : echoed(options.script);
        return fail(kExitBadInput, name + ":" + std::to_string(bad.line) + ": " + bad.message);
    }
    if (!lab.start(runs, spriteSheetPath(), error, marks, checks)) {
        lab.stop();
        lab.core.close();
        return fail(kExitFailure, error);
    }
    if (!options.ghost.empty()) {
        lab.ghost.loadScript(lab.core, lab.level(), ghostRuns, options.ghost);
    }
    FramePacer pacer;
    while (!lab.quit) {
        lab.tick();
        // Paused with nothing changing, the lab draws nothing until something happens.
        if (lab.idle()) {
            lab.waitForChange();
        } else {
            pacer.wait();
        }
    }
    const int status = writeOutputs(lab, options);
    lab.stop();
    lab.core.close();
    return status;
}
