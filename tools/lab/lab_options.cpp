#include "lab/lab_options.h"

#include "common/exit_status.h"
#include "common/file_identity.h"
#include "common/message.h"
#include "common/script_file.h"
#include "lab/controls.h"
#include "lab/edit_mode.h"
#include "lab/recording_file.h"

#include <utility>
#include <vector>

namespace {

constexpr const char* kUsageHead =
    "Usage: platform-lab [--level FILE] [--record FILE] [--no-branches] [--no-keep-take]\n"
    "                    [--trace FILE] [--ghost SCRIPT] [SCRIPT]\n"
    "\n"
    "Plays level one of Platform Test!, or the level --level gives, live, records every frame, and "
    "lets you pause, step,\n"
    "rewind, slow down, fast forward, seek and re-record, with the player's state on screen.\n"
    "SCRIPT, a key script as platform-replay reads it (- for standard input; see\n"
    "platform-replay --help for its lines), is played first in read-only; the lab pauses at\n"
    "its last frame, from where you may go on live. Save (W) writes back to SCRIPT, or to\n"
    "--record's FILE when it is given. Closing without --record keeps a take that no file\n"
    "read or saved holds in a new platform-lab-N.script, as it keeps the level's edits not\n"
    "saved in a new platform-lab-N.tmj.\n"
    "\n";

constexpr OptionEntry<LabOptions> kOptions[] = {
    kLevelOption<LabOptions>,
    {"--record", nullptr, OptionKind::kOutput, nullptr, &LabOptions::record, nullptr, "FILE",
     "write the recording as a key script on save and when the lab closes, each branch\n"
     "beside it as FILE's name.branch-N.script; FILE may be SCRIPT"},
    {"--no-branches", nullptr, OptionKind::kFlag, &LabOptions::noBranches, nullptr, nullptr,
     nullptr, "save the recording without its branches"},
    {"--no-keep-take", nullptr, OptionKind::kFlag, &LabOptions::noKeepTake, nullptr, nullptr,
     nullptr,
     "without --record, close without keeping a take that no file holds (else it is kept\n"
     "in a new platform-lab-N.script)"},
    {"--trace", nullptr, OptionKind::kOutput, nullptr, &LabOptions::trace, nullptr, "FILE",
     "write the recording's CSV, as platform-replay prints it, on close"},
    {"--ghost", nullptr, OptionKind::kInput, nullptr, &LabOptions::ghost, nullptr, "SCRIPT",
     "play SCRIPT's own run as a ghost to compare with, frame for frame"},
    kHelpOption<LabOptions>,
    kVersionOption<LabOptions>,
};

}  // namespace

std::string labUsage() {
    std::string usage = kUsageHead;
    usage += optionLines(kOptions);
    usage +=
        "\n"
        "Game keys: arrows run, left shift sprints, space jumps.\n"
        "Control keys:\n";
    for (const ControlKey& control : kControlKeys) {
        std::string line = "  ";
        line += control.keyName;
        line.resize(14, ' ');
        usage += line + control.what + "\n";
    }
    for (const EditKey& key : kEditKeys) {
        std::string line = "  ";
        line += key.keyName;
        line.resize(14, ' ');
        usage += line + key.what + "\n";
    }
    return usage + "\n" + kExitStatusHelp +
           "A stop signal once the window is open closes the lab as its window's close does.\n";
}

bool recordsTheScript(const LabOptions& options) {
    FileIdentity record{};
    FileIdentity script{};
    return !options.record.empty() && !options.script.empty() &&
           options.script != kStandardStreamArgument && identifyPath(options.record, record) &&
           identifyPath(options.script, script) && script.exists && sameFile(record, script);
}

bool parseLabOptions(int argc, char** argv, LabOptions& options, std::string& error) {
    return parseOptions(argc, argv, kOptions, options, error) &&
           refuseTwoStandardInputs({{"the script", options.script},
                                    {"--level", options.level},
                                    {"--ghost", options.ghost}},
                                   error);
}

bool checkLabOutputs(const LabOptions& options, Failure& failure) {
    std::vector<NamedFile> inputs;
    if (options.script == kStandardStreamArgument) {
        addStandardInput(inputs, "the script (standard input)");
    } else if (!options.script.empty() && !recordsTheScript(options)) {
        addInput(inputs, "the script " + inQuotes(options.script), options.script);
    }
    if (!options.ghost.empty()) {
        addInput(inputs, "the ghost script " + inQuotes(options.ghost), options.ghost);
    }
    if (!options.level.empty()) {
        addInput(inputs, "the level " + inQuotes(options.level), options.level);
    }
    std::vector<NamedFile> outputs;
    for (const auto& [option, path] :
         {std::pair("--record", &options.record), std::pair("--trace", &options.trace)}) {
        if (!path->empty() && !addOutput(outputs, option, *path, failure)) {
            return false;
        }
    }
    if (!refuseClashes(inputs, outputs, failure)) {
        return false;
    }
    for (const std::string* path : {&options.record, &options.trace}) {
        if (!path->empty() && !probeOutput(*path, failure.message)) {
            failure.status = kExitFailure;
            return false;
        }
    }
    return true;
}
