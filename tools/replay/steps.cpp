#include "replay/steps.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/frames_folder.h"
#include "common/input_file.h"
#include "common/level_file.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/script_file.h"
#include "replay/replay_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

int checkStandardStreams() {
    if (!isOpen(STDOUT_FILENO)) {
        return fail(kExitFailure, "standard output is closed");
    }
    return 0;
}

int readOptions(int argc, char** argv, ReplayOptions& options, bool& done) {
    std::string error;
    done = false;
    if (!parseReplayOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help || options.version) {
        done = true;
        return options.help ? printHelp(usage()) : printVersion();
    }
    return 0;
}

int readScript(const ReplayOptions& options, std::vector<KeyRun>& runs,
               std::vector<CheckLine>& checks) {
    Failure failure;
    const std::string path =
        scriptFromStandardInput(options) ? kStandardStreamArgument : options.script;
    return readScriptArgument(path, runs, failure, nullptr, &checks) ? 0 : fail(failure);
}

int readGhost(const ReplayOptions& options, std::vector<KeyRun>& runs,
              std::vector<CheckLine>& checks) {
    if (options.ghost.empty()) {
        return 0;
    }
    Failure failure;
    return readScriptFile(options.ghost, "ghost script", runs, failure, nullptr, &checks)
               ? 0
               : fail(failure);
}

int readLevel(const ReplayOptions& options, std::optional<Level>& level) {
    Failure failure;
    return readLevelOption(options.level, level, failure) ? 0 : fail(failure);
}

int checkOutputs(const ReplayOptions& options) {
    if (!options.frames.empty()) {
        // Refused before the run starts; FramesFolder::open checks again when it begins.
        struct stat info {};
        std::string error;
        if (stat(options.frames.c_str(), &info) == 0 &&
            !isUsableFramesFolder(options.frames, error)) {
            return fail(kExitFailure, error);
        }
    }

    std::vector<NamedFile> inputs;
    if (scriptFromStandardInput(options)) {
        addStandardInput(inputs, "the script (standard input)");
    } else {
        addInput(inputs, "the script " + inQuotes(options.script), options.script);
    }
    if (!options.expect.empty()) {
        addInput(inputs, "the trace given to --expect", options.expect);
    }
    if (!options.ghost.empty()) {
        addInput(inputs, "the ghost script " + inQuotes(options.ghost), options.ghost);
    }
    if (!options.level.empty()) {
        addInput(inputs, "the level " + inQuotes(options.level), options.level);
    }

    std::vector<NamedFile> outputs;
    FileIdentity identity{};
    if (identifyWrittenStream(STDOUT_FILENO, identity)) {
        outputs.push_back({"standard output", identity});
    }
    Failure failure;
    for (const auto& [option, path] :
         {std::pair("--png", &options.png), std::pair("--frames", &options.frames)}) {
        if (!path->empty() && !addOutput(outputs, option, *path, failure)) {
            return fail(failure);
        }
    }
    if (!refuseClashes(inputs, outputs, failure)) {
        return fail(failure);
    }
    std::string error;
    if (!options.png.empty() && !probeOutput(options.png, error)) {
        return fail(kExitFailure, error);
    }
    return 0;
}
