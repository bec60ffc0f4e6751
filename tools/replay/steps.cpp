#include "steps.h"

#include "exit_status.h"
#include "failure.h"
#include "file_identity.h"
#include "frames_folder.h"
#include "message.h"
#include "replay_options.h"
#include "script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

std::string reason() {
    return std::strerror(errno);
}

// A file the run reads or writes, under the name a message gives it.
struct NamedFile {
    std::string what;
    FileIdentity identity;
};

}  // namespace

int checkStandardStreams() {
    if (!isOpen(STDERR_FILENO)) {
        // Nothing can be said; a file opened now would receive the messages.
        return kExitFailure;
    }
    if (!isOpen(STDOUT_FILENO)) {
        return fail(kExitFailure, "standard output is closed");
    }
    return 0;
}

int readOptions(int argc, char** argv, Options& options, bool& done) {
    std::string error;
    done = false;
    if (!parseReplayOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        done = true;
        return printHelp(usage());
    }
    return 0;
}

int readScript(const Options& options, std::vector<KeyRun>& runs) {
    Failure failure;
    const std::string path = scriptFromStandardInput(options) ? kStdinArgument : options.script;
    return readScriptArgument(path, runs, failure) ? 0 : fail(failure);
}

int readGhost(const Options& options, std::vector<KeyRun>& runs) {
    if (options.ghost.empty()) {
        return 0;
    }
    Failure failure;
    return readScriptFile(options.ghost, "ghost script", runs, failure) ? 0 : fail(failure);
}

int checkOutputs(const Options& options) {
    if (!options.png.empty()) {
        struct stat info {};
        if (stat(options.png.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            return fail(kExitFailure, "cannot write " + inQuotes(options.png) + ": " + reason());
        }
    }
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
    FileIdentity identity{};
    if (scriptFromStandardInput(options)) {
        if (identifyRegularFile(STDIN_FILENO, identity)) {
            inputs.push_back({"the script (standard input)", identity});
        }
    } else if (identifyPath(options.script, identity)) {
        inputs.push_back({"the script " + inQuotes(options.script), identity});
    }
    if (!options.expect.empty() && identifyPath(options.expect, identity)) {
        inputs.push_back({"the trace given to --expect", identity});
    }
    if (!options.ghost.empty() && identifyPath(options.ghost, identity)) {
        inputs.push_back({"the ghost script " + inQuotes(options.ghost), identity});
    }

    std::vector<NamedFile> outputs;
    if (identifyRegularFile(STDOUT_FILENO, identity)) {
        outputs.push_back({"standard output", identity});
    }
    const std::pair<const char*, const std::string*> named[] = {{"--png", &options.png},
                                                                {"--frames", &options.frames}};
    for (const auto& [name, path] : named) {
        if (path->empty()) {
            continue;
        }
        if (!identifyPath(*path, identity)) {
            return fail(kExitFailure, "cannot write " + inQuotes(*path) + ": " + reason());
        }
        outputs.push_back({std::string(name) + " " + inQuotes(*path), identity});
    }

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedFile& input : inputs) {
            if (sameFile(outputs[i].identity, input.identity)) {
                return fail(kExitBadInput, outputs[i].what + " is " + input.what +
                                               "; an output never replaces an input");
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(outputs[i].identity, outputs[j].identity)) {
                return fail(kExitBadInput,
                            outputs[j].what + " and " + outputs[i].what + " are the same file");
            }
            if (isDirectlyInside(outputs[j].identity, outputs[i].identity) ||
                isDirectlyInside(outputs[i].identity, outputs[j].identity)) {
                return fail(kExitBadInput, outputs[j].what + " and " + outputs[i].what +
                                               ": one would be written inside the other");
            }
        }
    }
    return 0;
}
