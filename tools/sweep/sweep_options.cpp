/*
 * Turns the sweep's command line into a checked SweepOptions and builds its help text. One option
 * table drives both: parseSweepOptions hands it to the shared parser, and sweepUsage prints its
 * lines, so a new option needs an entry there and a field in SweepOptions. After parsing come the
 * rules that span several options, tested in order, with the first broken one becoming the error
 * message. The ranges and goals stay plain text here and are only counted.
 */
#include "sweep/sweep_options.h"

#include "common/exit_status.h"
#include "common/goal.h"
#include "common/input_file.h"
#include "common/message.h"
#include "common/script.h"
#include "solve/solve_options.h"

namespace {

// The filled member pointer follows the kind: a flag uses the first of the three middle slots,
// text, file and folder values the second, a count the third, and a list the slot at the end. An
// entry with its pointer in another slot would not match how its kind is stored here.
constexpr OptionEntry<SweepOptions> kOptions[] = {
    {"--vary", nullptr, OptionKind::kList, nullptr, nullptr, nullptr, "NAME=RANGE",
     "try each value of a movement parameter in RANGE,\n"
     "A..B:STEP: from A to B in steps of STEP; twice for\n"
     "a grid of two parameters",
     &SweepOptions::vary},
    {"--goal", nullptr, OptionKind::kList, nullptr, nullptr, nullptr, "GOAL",
     "the fewest frames to GOAL for each value (grammar\n"
     "below); repeatable",
     &SweepOptions::goals},
    {"--each", nullptr, OptionKind::kFlag, &SweepOptions::each, nullptr, nullptr, nullptr,
     "also the fewest frames to touch each object"},
    {"--check", nullptr, OptionKind::kFlag, &SweepOptions::check, nullptr, nullptr, nullptr,
     "also check platform-check's properties for each value"},
    {"--findings", nullptr, OptionKind::kFolder, nullptr, &SweepOptions::findings, nullptr, "DIR",
     "with --check, write each value's findings into a\n"
     "folder of DIR named by its values"},
    kLevelOption<SweepOptions>,
    setOption<SweepOptions>("play with a movement parameter changed for every\n"
                            "value; repeatable"),
    {"--max-frames", nullptr, OptionKind::kCount, nullptr, nullptr, &SweepOptions::maxFrames, "N",
     "search at most N frames for each goal (default\n"
     "3600, up to 1000000)"},
    {"--max-memory", nullptr, OptionKind::kText, nullptr, &SweepOptions::maxMemory, nullptr, "SIZE",
     "use at most SIZE bytes for states in all, shared by\n"
     "the searches that run at once: 512M, 4G, ...\n"
     "(default as platform-solve's)"},
    threadsOption<SweepOptions>("run on N threads (default one for each core it\n"
                                "may run on): that many searches at once, or fewer\n"
                                "with more threads each"),
    {"--out", nullptr, OptionKind::kOutputOrStdout, nullptr, &SweepOptions::out, nullptr, "FILE",
     "write the table to FILE instead of standard output\n"
     "(- is standard output)"},
    {"--png", nullptr, OptionKind::kOutput, nullptr, &SweepOptions::png, nullptr, "FILE",
     "also draw the frames against the value (one --vary)\n"
     "or over the grid (two), as PNG"},
    kHelpOption<SweepOptions>,
    kVersionOption<SweepOptions>,
};

constexpr std::size_t kMostVaried = 2;  // parameters a sweep varies at once

}  // namespace

// The result is read from `error` once the checks are done, so `error` has to be empty when they
// start; text left over from an earlier call would turn good arguments into a failure.
bool parseSweepOptions(int argc, char** argv, SweepOptions& options, std::string& error) {
    if (!parseOptions(argc, argv, kOptions, options, error)) {
        return false;
    }
    // Help and version return before the checks below, so `--help` alone works without a --vary or
    // a goal.
    if (options.help || options.version) {
        return true;
    }
    // Receives the parsed size only to test its form; the value is dropped and maxMemory keeps the
    // text.
    std::uint64_t bytes = 0;
    if (!options.script.empty()) {
        error = "platform-sweep takes no script argument (" +
                inQuotes(options.script, kFieldEchoLimit) + ")";
    } else if (options.vary.empty() || options.vary.size() > kMostVaried) {
        // No --vary and three of them end in the same message.
        error = "--vary is needed once or twice";
    } else if (options.goals.empty() && !options.each && !options.check) {
        // Any one of the three is enough, since each gives the table something to report.
        error = "a --goal, --each or --check is needed";
    } else if (!options.findings.empty() && !options.check) {
        error = "--findings writes --check's findings, so it needs --check";
    } else if (options.maxFrames > kMaxSearchFrames) {
        // The message takes its limit from the constant, while the help entry above spells out
        // 1000000, so the two have to change together. A count of 0 passes and stands for the
        // solver's default.
        error = "--max-frames is at most " + std::to_string(kMaxSearchFrames);
    } else if (!options.maxMemory.empty() && !parseByteSize(options.maxMemory, bytes)) {
        error = "--max-memory needs a size such as 512M or 4G, not " +
                inQuotes(options.maxMemory, kFieldEchoLimit);
    } else if (!options.png.empty() && options.goals.empty() && !options.each) {
        // --check alone yields passes and failures but no frame counts, which are what the picture
        // plots.
        error = "--png draws the goals' frames, so it needs a --goal or --each";
    } else if (options.out == kStandardStreamArgument) {
        // Folds `-` into the empty string, so that code after this has one spelling of standard
        // output to test. As the last branch it runs only when no check has failed.
        options.out.clear();
    }
    return error.empty();
}

std::string sweepUsage() {
    std::string text =
        "Usage: platform-sweep --vary NAME=RANGE [--vary ...] --goal GOAL [OPTION]...\n"
        "\n"
        "For each value of a movement parameter (or each pair of values of two, a grid), finds\n"
        "the fewest frames from the spawn to each goal as platform-solve does, with its proof,\n"
        "and with --check checks platform-check's properties, the other parameters at the\n"
        "game's values or --set's. The table goes to standard output as CSV, all at once when\n"
        "every value is done: a row per value or pair, its values, then for each goal the\n"
        "frames (the fewest, or the best found) and what is proven: `optimal`, `none within N\n"
        "(proven)`, `none ever (proven)`, or, where --max-memory ran short, `gave up: none\n"
        "within N (proven)`; for each property `passed` or `failed` with its first finding's\n"
        "file. Goals and values run at once on the threads; a line of progress is redrawn each\n"
        "second when standard error is a terminal.\n"
        "\n";
#ifdef PLATFORM_MPI
    // Present only in builds with PLATFORM_MPI defined, so other builds do not describe running
    // under mpirun.
    text +=
        "Started by mpirun, its rows are dealt out over the processes, the first alone writing\n"
        "the table and the picture, the same for any number of processes where each search has\n"
        "the same memory; --threads and --max-memory are each process's.\n"
        "\n";
#endif
    // Comes from the table the parser uses, so the listed options match the accepted ones.
    text += optionLines(kOptions);
    text +=
        "\n"
        "Goal grammar (as platform-solve's; a goal cannot compare frame):\n";
    text += kGoalGrammar;
    text +=
        "\n"
        "Movement parameters for --vary and --set (name, the game's value, range, unit); every\n"
        "value tried must lie in its parameter's range:\n";
    text += motionParamLines();
    text += "\n";
    text += kExitStatusHelp;
    text +=
        "The sweep gives 3 when a value's search gave up (its row says so), else 1 when a\n"
        "property failed for a value; stopped (130), it writes nothing.\n";
    return text;
}
