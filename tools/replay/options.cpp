#include "options.h"

#include "message.h"
#include "script.h"

#include <cstring>

constexpr std::int64_t kMaxEvery = 1000000000000000000;  // frames; far beyond any run

namespace {

enum class OptionKind { kFlag, kPath, kCount, kSet };

// One option: its names, what it takes, where its value goes and its line in --help.
struct OptionSpec {
    const char* name;
    const char* shortName;  // or null
    OptionKind kind;
    bool Options::*flag;
    std::string Options::*path;
    std::int64_t Options::*count;
    const char* valueName;
    const char* help;
};

constexpr OptionSpec kOptions[] = {
    {"--png", nullptr, OptionKind::kPath, nullptr, &Options::png, nullptr, "FILE",
     "also draw the whole level, 1440 x 480, with the player's path into FILE"},
    {"--frames", nullptr, OptionKind::kPath, nullptr, &Options::frames, nullptr, "DIR",
     "also save every frame as the game draws it, DIR/frame-000001.png, ...;\n"
     "                  DIR must be new or empty, and appears only once the run is complete"},
    {"--every", nullptr, OptionKind::kCount, nullptr, nullptr, &Options::every, "N",
     "print frame 1, every Nth frame and the last frame"},
    {"--last", nullptr, OptionKind::kFlag, &Options::last, nullptr, nullptr, nullptr,
     "print only the last frame"},
    {"--expect", nullptr, OptionKind::kPath, nullptr, &Options::expect, nullptr, "FILE",
     "compare every frame with the trace in FILE instead of printing it: the first\n"
     "                  difference is one line and status 1, equal traces one line and 0"},
    {"--ghost", nullptr, OptionKind::kPath, nullptr, &Options::ghost, nullptr, "SCRIPT",
     "with --png, also draw the path of SCRIPT's own run, in blue, under the path;\n"
     "                  it plays the game's values unless its own set lines change them"},
    {"--set", nullptr, OptionKind::kSet, nullptr, nullptr, nullptr, "NAME=VALUE",
     "play the whole run with a movement parameter changed (see below); repeatable"},
    {"--help", "-h", OptionKind::kFlag, &Options::help, nullptr, nullptr, nullptr,
     "print this help"},
};

const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& option : kOptions) {
        if (name == option.name || (option.shortName != nullptr && name == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

bool parseEvery(const std::string& text, std::int64_t& value) {
    if (text.empty() || text.size() > 18) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= kMaxEvery;
}

// Applies one option; `value` is what followed '=', or null when there was no '='.
bool applyOption(const OptionSpec& option, const char* value, int argc, char** argv, int& i,
                 Options& options, std::string& error) {
    const std::string name = option.name;
    std::string text;
    if (option.kind == OptionKind::kFlag) {
        if (value != nullptr) {
            error = name + " takes no value";
            return false;
        }
    } else if (value != nullptr) {
        text = value;
    } else if (i + 1 < argc) {
        text = argv[++i];
    } else {
        error = name + " needs a value";
        return false;
    }
    if (option.kind != OptionKind::kFlag && text.empty()) {
        error = name + " needs a value";
        return false;
    }
    switch (option.kind) {
        case OptionKind::kFlag:
            if (options.*option.flag) {
                error = name + " given twice";
                return false;
            }
            options.*option.flag = true;
            return true;
        case OptionKind::kPath:
            if (!(options.*option.path).empty()) {
                error = name + " given twice";
                return false;
            }
            options.*option.path = text;
            return true;
        case OptionKind::kCount:
            if (options.*option.count != 0) {
                error = name + " given twice";
                return false;
            }
            if (!parseEvery(text, options.*option.count)) {
                error = name + " needs a whole number of frames, at least 1, not " +
                        inQuotes(text, kFieldEchoLimit);
                return false;
            }
            return true;
        case OptionKind::kSet: {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos) {
                error = name + " needs NAME=VALUE, not " + inQuotes(text, kFieldEchoLimit);
                return false;
            }
            KeyRun set{};
            std::string message;
            if (!parseSet(std::string_view(text).substr(0, equals),
                          std::string_view(text).substr(equals + 1), set, message)) {
                error = name + ": " + message;
                return false;
            }
            options.sets.push_back(set);
            return true;
        }
    }
    return false;
}

bool checkCombinations(const Options& options, std::string& error) {
    if (!options.ghost.empty() && options.png.empty()) {
        error = "--ghost draws into the picture, so it needs --png";
    } else if (options.every != 0 && options.last) {
        error = "--every and --last cannot be combined";
    } else if (!options.expect.empty() && (options.every != 0 || options.last)) {
        error = "--expect compares every frame, so it cannot be combined with --every or --last";
    }
    return error.empty();
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool optionsEnded = false;
    bool scriptGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!isOption) {
            if (scriptGiven) {
                error = "more than one script: " + inQuotes(options.script) + " and " +
                        inQuotes(argument);
                return false;
            }
            options.script = argument;
            scriptGiven = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const OptionSpec* option = findOption(argument.substr(0, equals));
        if (option == nullptr) {
            error = "unknown option " + inQuotes(argument, kFieldEchoLimit);
            return false;
        }
        const char* value = equals == std::string::npos ? nullptr : argv[i] + equals + 1;
        if (!applyOption(*option, value, argc, argv, i, options, error)) {
            return false;
        }
    }
    return checkCombinations(options, error);
}

bool scriptFromStandardInput(const Options& options) {
    return options.script.empty() || options.script == "-";
}

bool drawsFrames(const Options& options) {
    return !options.png.empty() || !options.frames.empty();
}

std::string usage() {
    std::string text =
        "Usage: platform-replay [OPTION]... [SCRIPT]\n"
        "\n"
        "Plays level one of Platform Test! without a window from a key script and prints every\n"
        "frame's state as CSV on standard output. SCRIPT is a file, or standard input when it is\n"
        "omitted or -. Without --png or --frames nothing is drawn, and the CSV is the same.\n"
        "\n";
    for (const OptionSpec& option : kOptions) {
        std::string names = option.name;
        if (option.shortName != nullptr) {
            names = std::string(option.shortName) + ", " + names;
        }
        if (option.valueName != nullptr) {
            names += std::string(" ") + option.valueName;
        }
        names.resize(names.size() < 14 ? 14 : names.size(), ' ');
        text += "  " + names + "  " + option.help + "\n";
    }
    text +=
        "\n"
        "Script grammar:\n";
    text += kScriptGrammar;
    text +=
        "For example:\n"
        "    60 -    # stand still for 60 frames\n"
        "    30 RS   # then sprint right for 30\n"
        "    set jumpSpeed 700\n"
        "    1 RJ    # and jump higher than the game does\n"
        "\n"
        "Movement parameters (name, the game's value, range, unit):\n";
    text += motionParamLines();
    text +=
        "\n"
        "The game itself always plays the values listed; a value outside its range is refused.\n"
        "\n"
        "Output: a header, then one line per frame, written once the frame is complete:\n"
        "  frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,powerTimer,"
        "cameraX\n"
        "\n"
        "Exit status: 0 done (also when the reader of the CSV stops reading); 1 a file could not\n"
        "be read or written, or --expect found a difference; 2 a bad script, bad options or a\n"
        "stored trace that is not one; 130 stopped by SIGINT or SIGTERM.\n";
    return text;
}
