#include "options.h"

#include "controls.h"
#include "file_identity.h"
#include "message.h"
#include "recording_file.h"
#include "script_file.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kUsageHead =
    "Usage: platform-lab [--record FILE] [--trace FILE] [--ghost SCRIPT] [SCRIPT]\n"
    "\n"
    "Plays level one of Platform Test! live, records every frame, and lets you pause, step,\n"
    "rewind, slow down, fast forward, seek and re-record, with the player's state on screen.\n"
    "SCRIPT, a key script as platform-replay reads it, is played first; the lab pauses at its\n"
    "last frame, from where you may go on live.\n"
    "\n"
    "  --record FILE  write the recording as a key script on save and when the lab closes\n"
    "  --trace FILE   write the recording's CSV, as platform-replay prints it, on close\n"
    "  --ghost SCRIPT play SCRIPT's own run as a ghost to compare with, frame for frame\n"
    "  --help         print this help\n"
    "\n"
    "Game keys: arrows run, left shift sprints, space jumps.\n"
    "Control keys:\n";

constexpr const char* kUsageTail =
    "\n"
    "Exit status: 0 done; 1 no display, or a file could not be read or written; 2 a bad\n"
    "script or bad options.\n";

bool optionValue(const std::string& name, int argc, char** argv, int& i, std::string& value,
                 std::string& error) {
    const std::string argument = argv[i];
    if (!value.empty()) {
        error = name + " given twice";
        return false;
    }
    if (argument.size() > name.size()) {
        value = argument.substr(name.size() + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    }
    if (value.empty()) {
        error = name + " needs a value";
        return false;
    }
    return true;
}

bool isOption(const std::string& argument, const std::string& name) {
    return argument == name || argument.rfind(name + "=", 0) == 0;
}

}  // namespace

std::string labUsage() {
    std::string usage = kUsageHead;
    for (const ControlKey& control : kControlKeys) {
        std::string line = "  ";
        line += control.keyName;
        line.resize(14, ' ');
        usage += line + control.what + "\n";
    }
    return usage + kUsageTail;
}

bool parseLabArguments(int argc, char** argv, LabOptions& options, std::string& error) {
    bool optionsEnded = false;
    bool scriptGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnded = true;
        } else if (option && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (option && isOption(argument, "--record")) {
            if (!optionValue("--record", argc, argv, i, options.record, error)) {
                return false;
            }
        } else if (option && isOption(argument, "--trace")) {
            if (!optionValue("--trace", argc, argv, i, options.trace, error)) {
                return false;
            }
        } else if (option && isOption(argument, "--ghost")) {
            if (!optionValue("--ghost", argc, argv, i, options.ghost, error)) {
                return false;
            }
        } else if (option) {
            error = "unknown option " + inQuotes(argument);
            return false;
        } else if (scriptGiven) {
            error =
                "more than one script: " + inQuotes(options.script) + " and " + inQuotes(argument);
            return false;
        } else {
            options.script = argument;
            scriptGiven = true;
        }
    }
    return true;
}

bool readLabScript(const std::string& path, std::vector<KeyRun>& runs, std::string& error,
                   int& status) {
    return readScriptFile(path, "script", runs, error, status);
}

bool checkLabOutputs(const LabOptions& options, std::string& error, int& status) {
    status = kExitFailure;
    FileIdentity script{};
    const bool scriptKnown = !options.script.empty() && identifyPath(options.script, script);
    FileIdentity ghost{};
    const bool ghostKnown = !options.ghost.empty() && identifyPath(options.ghost, ghost);
    struct Output {
        const char* option;
        const std::string& path;
        FileIdentity identity;
    };
    Output outputs[] = {{"--record", options.record, {}}, {"--trace", options.trace, {}}};
    for (Output& output : outputs) {
        if (output.path.empty()) {
            continue;
        }
        if (!identifyPath(output.path, output.identity)) {
            error = "cannot write " + inQuotes(output.path) + ": " + std::strerror(errno);
            return false;
        }
        const std::string what = std::string(output.option) + " " + inQuotes(output.path);
        if (scriptKnown && sameFile(output.identity, script)) {
            error = what + " is the script " + inQuotes(options.script) +
                    "; an output never replaces an input";
            status = kExitBadInput;
            return false;
        }
        if (ghostKnown && sameFile(output.identity, ghost)) {
            error = what + " is the ghost script " + inQuotes(options.ghost) +
                    "; an output never replaces an input";
            status = kExitBadInput;
            return false;
        }
        if (!probeOutput(output.path, error)) {
            return false;
        }
    }
    if (!options.record.empty() && !options.trace.empty() &&
        sameFile(outputs[0].identity, outputs[1].identity)) {
        error = "--record " + inQuotes(options.record) + " and --trace " + inQuotes(options.trace) +
                " are the same file";
        status = kExitBadInput;
        return false;
    }
    return true;
}
