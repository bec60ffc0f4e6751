#include "options.h"

#include "controls.h"
#include "recording_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kUsageHead =
    "Usage: platform-lab [--record FILE] [--trace FILE] [SCRIPT]\n"
    "\n"
    "Plays level one of Platform Test! live, records every frame, and lets you pause, step,\n"
    "rewind, slow down, fast forward, seek and re-record, with the player's state on screen.\n"
    "SCRIPT, a key script as platform-replay reads it, is played first; the lab pauses at its\n"
    "last frame, from where you may go on live.\n"
    "\n"
    "  --record FILE  write the recording as a key script on save and when the lab closes\n"
    "  --trace FILE   write the recording's CSV, as platform-replay prints it, on close\n"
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

// Whether two paths name the same file: the same inode when both exist, otherwise the same
// name in the same folder.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool firstExists = stat(a.c_str(), &first) == 0;
    const bool secondExists = stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    if (firstExists || secondExists) {
        return false;
    }
    const auto absolute = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        char resolved[PATH_MAX];
        if (realpath(dir.c_str(), resolved) == nullptr) {
            return path;
        }
        return std::string(resolved) + "/" + name;
    };
    return absolute(a) == absolute(b);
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
        } else if (option) {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (scriptGiven) {
            error = "more than one script: '" + options.script + "' and '" + argument + "'";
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
    std::ifstream file(path);
    if (!file) {
        error = "cannot open script '" + path + "': " + std::strerror(errno);
        status = kExitFailure;
        return false;
    }
    ScriptError bad{};
    const bool parsed = parseScript(file, runs, bad);
    if (file.bad()) {
        error = "cannot read " + path;
        status = kExitFailure;
        return false;
    }
    if (!parsed) {
        error = path + ":" + std::to_string(bad.line) + ": " + bad.message;
        status = kExitBadInput;
        return false;
    }
    return true;
}

bool checkLabOutputs(const LabOptions& options, std::string& error) {
    struct Output {
        const char* option;
        const std::string& path;
    };
    const Output outputs[] = {{"--record", options.record}, {"--trace", options.trace}};
    for (const Output& output : outputs) {
        if (output.path.empty()) {
            continue;
        }
        if (!options.script.empty() && sameFile(output.path, options.script)) {
            error = std::string(output.option) + " '" + output.path + "' is the script itself";
            return false;
        }
        if (!probeOutput(output.path, error)) {
            return false;
        }
    }
    if (!options.record.empty() && !options.trace.empty() &&
        sameFile(options.record, options.trace)) {
        error = "--record and --trace name the same file '" + options.record + "'";
        return false;
    }
    return true;
}
