#include "replay/replay_options.h"

#include "common/cores.h"
#include "common/csv.h"
#include "common/exit_status.h"
#include "common/goal.h"
#include "common/input_file.h"
#include "common/script.h"

namespace {

constexpr OptionEntry<ReplayOptions> kOptions[] = {
    kLevelOption<ReplayOptions>,
    {"--png", nullptr, OptionKind::kOutput, nullptr, &ReplayOptions::png, nullptr, "FILE",
     "also draw the whole level, 480 pixels tall, and the player's path into FILE; of a\n"
     "level wider than 16384 pixels, the span the paths cover"},
    {"--frames", nullptr, OptionKind::kFolder, nullptr, &ReplayOptions::frames, nullptr, "DIR",
     "also save every frame as the game draws it, DIR/frame-000001.png, ...;\n"
     "DIR must be new or empty, and appears only once the run is complete"},
    {"--every", nullptr, OptionKind::kCount, nullptr, nullptr, &ReplayOptions::every, "N",
     "print frame 1, every Nth frame and the last frame"},
    {"--last", nullptr, OptionKind::kFlag, &ReplayOptions::last, nullptr, nullptr, nullptr,
     "print only the last frame"},
    {"--expect", nullptr, OptionKind::kInput, nullptr, &ReplayOptions::expect, nullptr, "FILE",
     "compare every frame with the trace in FILE instead of printing it; the\n"
     "first difference is one line and status 1, equal traces one line and 0"},
    {"--ghost", nullptr, OptionKind::kInput, nullptr, &ReplayOptions::ghost, nullptr, "SCRIPT",
     "with --png, also draw the path of SCRIPT's own run, in blue, under the\n"
     "path; it plays the game's values unless its own set lines change them"},
    setOption<ReplayOptions>("play the whole run with a movement parameter changed (see below);\n"
                             "repeatable"),
    threadsOption<ReplayOptions>(
        "use up to N threads: one plays the frames, the others format the CSV's\n"
        "rows or encode --frames' pictures; by default one for each core it may\n"
        "run on; the bytes and the pixels are the same"),
    kHelpOption<ReplayOptions>,
    kVersionOption<ReplayOptions>,
};

bool checkCombinations(const ReplayOptions& options, std::string& error) {
    const std::string script =
        scriptFromStandardInput(options) ? kStandardStreamArgument : options.script;
    if (!refuseTwoStandardInputs({{"the script", script},
                                  {"--level", options.level},
                                  {"--ghost", options.ghost},
                                  {"--expect", options.expect}},
                                 error)) {
        error += script == kStandardStreamArgument && options.script.empty()
                     ? " (the script is, when it is not given)"
                     : "";
    } else if (!options.ghost.empty() && options.png.empty()) {
        error = "--ghost draws into the picture, so it needs --png";
    } else if (options.every != 0 && options.last) {
        error = "--every and --last cannot be combined";
    } else if (!options.expect.empty() && (options.every != 0 || options.last)) {
        error = "--expect compares every frame, so it cannot be combined with --every or --last";
    }
    return error.empty();
}

}  // namespace

bool parseReplayOptions(int argc, char** argv, ReplayOptions& options, std::string& error) {
    return parseOptions(argc, argv, kOptions, options, error) && checkCombinations(options, error);
}

bool scriptFromStandardInput(const ReplayOptions& options) {
    return options.script.empty() || options.script == "-";
}

bool drawsFrames(const ReplayOptions& options) {
    return !options.frames.empty();
}

bool makesFiles(const ReplayOptions& options) {
    return !options.png.empty() || !options.frames.empty();
}

std::string usage() {
    std::string text =
        "Usage: platform-replay [OPTION]... [SCRIPT]\n"
        "\n"
        "Plays level one of Platform Test!, or the level --level gives, without a window from a\n"
        "key script and prints every frame's state as CSV on standard output. SCRIPT is a file,\n"
        "or standard input when it is omitted or -. Only --frames draws the game's frames (--png\n"
        "draws its picture from the positions), and the CSV is the same either way.\n"
        "\n";
    text += optionLines(kOptions);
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
        "    check velY > 0   # its last frame rises\n"
        "\n"
        "Check conditions (platform-solve's goals are the same):\n";
    text += kGoalGrammar;
    text +=
        "  A check that fails stops the run after the CSV of the frame it checked, with one\n"
        "  line naming the script's line, the frame and the values it read, and status 1.\n"
        "\n"
        "Movement parameters (name, the game's value, range, unit):\n";
    text += motionParamLines();
    text +=
        "\n"
        "The game itself always plays the values listed; a value outside its range is refused.\n"
        "\n"
        "Output: a header, then one line per frame, written once the frame is complete:\n"
        "  ";
    text += csvHeader();
    text += "\n";
    text += kExitStatusHelp;
    text += "A reader of the CSV that stops reading ends the run with 0.\n";
    return text;
}
