/*
 * Turns the solver's command line into SolveOptions, and writes its help text. One option table
 * serves both the parser and the help, so an entry added there shows up in each. Parsing first
 * fills the fields from the table, then checks the combinations that a single entry cannot
 * express. Memory sizes stay as text in the options; parseByteSize gives their value, and
 * defaultMaxMemory gives a figure based on the machine's memory.
 */
#include "solve/solve_options.h"

#include "common/exit_status.h"
#include "common/goal.h"
#include "common/input_file.h"
#include "common/message.h"
#include "common/script.h"

#include <unistd.h>

#include <algorithm>

constexpr std::uint64_t kSystemMemory = std::uint64_t{2} << 30;  // bytes the default leaves
constexpr std::uint64_t kSystemShare = 8;  // and at least this part of the machine's
// Both the floor of the default and the answer when the machine's memory cannot be read.
constexpr std::uint64_t kLeastDefaultMemory = std::uint64_t{512} << 20;  // bytes

namespace {

// Each entry names at most one field to fill, and its place among the pointers goes with the
// field's type: a flag first, then a text, then a count. The order here is also the order of the
// help's lines.
constexpr OptionEntry<SolveOptions> kOptions[] = {
    {"--goal", nullptr, OptionKind::kText, nullptr, &SolveOptions::goal, nullptr, "GOAL",
     "the condition to reach at the end of a frame (grammar below)"},
    {"--each", nullptr, OptionKind::kFlag, &SolveOptions::each, nullptr, nullptr, nullptr,
     "instead of --goal: the fewest frames to touch each object of the level, as a table"},
    kLevelOption<SolveOptions>,
    {"--png", nullptr, OptionKind::kOutput, nullptr, &SolveOptions::png, nullptr, "FILE",
     "with --each, also draw the level with each object's frames and fastest path"},
    {"--from", nullptr, OptionKind::kInput, nullptr, &SolveOptions::from, nullptr, "SCRIPT",
     "start where all of SCRIPT ends (its check lines holding), with its parameters"},
    setOption<SolveOptions>("play with a movement parameter changed from the first frame on;\n"
                            "repeatable"),
    {"--max-frames", nullptr, OptionKind::kCount, nullptr, nullptr, &SolveOptions::maxFrames, "N",
     "search at most N frames (default 3600, up to 1000000)"},
    {"--max-memory", nullptr, OptionKind::kText, nullptr, &SolveOptions::maxMemory, nullptr, "SIZE",
     "use at most SIZE bytes for states: 512M, 4G, ... (default the machine's\n"
     "memory but an eighth of it, at least 2G, left to the system)"},
    threadsOption<SolveOptions>("play on N threads (default one for each core it may run on); the\n"
                                "answer is the same for any N"),
    {"--out", nullptr, OptionKind::kOutputOrStdout, nullptr, &SolveOptions::out, nullptr, "FILE",
     "write the script to FILE instead of standard output (- is standard output)"},
    kHelpOption<SolveOptions>,
    kVersionOption<SolveOptions>,
};

}  // namespace

// Takes decimal digits and at most one capital unit letter, with no sign, blank or fraction. The
// result is written only on success, so a refused text leaves bytes as it was.
bool parseByteSize(const std::string& text, std::uint64_t& bytes) {
    std::uint64_t value = 0;
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Tested before multiplying, since an unsigned overflow would wrap silently to a small
        // size. Up to this limit, ten times the value plus a digit of 9 still fits in 64 bits.
        if (value > (~std::uint64_t{0} - 9) / 10) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
        ++at;
    }
    // No leading digit: an empty text, or a unit alone such as G.
    if (at == 0) {
        return false;
    }
    int shift = 0;
    // Exactly one character is left after the digits, so it has to be a unit; two or more, as in
    // 4GB, are refused below.
    if (at + 1 == text.size()) {
        const std::string units = "KMGT";
        const std::size_t unit = units.find(text[at]);
        if (unit == std::string::npos) {
            return false;
        }
        // The letter's place in units gives the power of 1024, so their order matters: K is at 0
        // and shifts by 10, G is at 2 and shifts by 30, making 4G 4 x 2^30 = 4294967296 bytes.
        shift = 10 * static_cast<int>(unit + 1);
    } else if (at != text.size()) {
        return false;
    }
    // Refuses zero, and a value whose high bits the shift would push out: with T the largest
    // accepted is 16777215, as 2^24 shifted by 40 needs a 65th bit.
    if (value == 0 || value > (~std::uint64_t{0} >> shift)) {
        return false;
    }
    bytes = value << shift;
    return true;
}

std::uint64_t defaultMaxMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a figure it cannot tell, which must not reach the unsigned product
    // below.
    if (pages <= 0 || pageSize <= 0) {
        return kLeastDefaultMemory;
    }
    const std::uint64_t machine =
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    const std::uint64_t kept = std::max(kSystemMemory, machine / kSystemShare);
    // A machine of 8 GiB keeps 2 and gives 6; one of 32 GiB keeps 4 and gives 28. The sum on the
    // right side of the test keeps machine - kept from wrapping below zero on a small machine: 2
    // GiB falls to the floor of 512 MiB.
    return machine > kept + kLeastDefaultMemory ? machine - kept : kLeastDefaultMemory;
}

bool parseSolveOptions(int argc, char** argv, SolveOptions& options, std::string& error) {
    if (!parseOptions(argc, argv, kOptions, options, error)) {
        return false;
    }
    std::uint64_t bytes = 0;
    // Help and version return before the checks, so that they work without a goal.
    if (options.help || options.version) {
        return true;
    }
    // The chain stops at the first problem, so one message is given even when several apply.
    if (!options.script.empty()) {
        error = "platform-solve takes no script argument (" + inQuotes(options.script) +
                "): start from one with --from";
    } else if (options.goal.empty() == !options.each) {
        error = options.each ? "--each and --goal cannot be combined" : "a --goal is needed";
    } else if (!options.png.empty() && !options.each) {
        error = "--png draws --each's table, so it needs --each";
    } else if (!options.out.empty() && options.each) {
        error = "--each prints a table, not a script, so it takes no --out";
    } else if (options.maxFrames > kMaxSearchFrames) {
        // Only the upper limit is checked here; 0 passes, as it stands for the default.
        error = "--max-frames is at most " + std::to_string(kMaxSearchFrames);
    } else if (!options.maxMemory.empty() && !parseByteSize(options.maxMemory, bytes)) {
        error = "--max-memory needs a size such as 512M or 4G, not " +
                inQuotes(options.maxMemory, kFieldEchoLimit);
    } else if (refuseTwoStandardInputs({{"--from", options.from}, {"--level", options.level}},
                                       error) &&
               options.out == kStandardStreamArgument) {
        // An explicit - becomes the empty name, so that standard output has a single form from
        // here on.
        options.out.clear();
    }
    // The refusals above count only through the error they set, so a new branch that refuses must
    // set it too.
    return error.empty();
}

std::string solveUsage() {
    std::string text =
        "Usage: platform-solve --goal GOAL [OPTION]...\n"
        "       platform-solve --each [--png FILE] [OPTION]...\n"
        "\n"
        "Finds the fewest frames from the spawn (or from where --from's script ends) to a frame\n"
        "at whose end GOAL holds, and proves it: no input reaches the goal in one frame less.\n"
        "First a quick search, keeping only the states of each frame that look nearest the goal,\n"
        "finds a script (`found: N frames`, written to --out at once); then the proof tries every\n"
        "input of every frame, breadth first over the player's exact states with those seen\n"
        "before dropped, as well as those that cannot reach the goal in fewer frames than the\n"
        "script found. The script goes to standard output, in platform-replay's grammar, ending\n"
        "with `check GOAL`: the first of the fewest frames when proven, else the one found. For\n"
        "a goal on a position, how far a frame can move the player is checked on the level\n"
        "first and used where it holds (`position bound: ...` says which is in force). The\n"
        "last line on standard error states what was proven; a line of progress is redrawn\n"
        "each second when that is a terminal.\n"
        "\n";
#ifdef PLATFORM_MPI
    // Joined in only when built with PLATFORM_MPI, so the help speaks of mpirun just where that is
    // defined.
    text +=
        "Started by mpirun, it is one search over all the processes, on one machine or the\n"
        "hosts of a hostfile: each stores and plays the states whose hash falls to it, the\n"
        "first alone writes the script and the statement, and the answer, the script and the\n"
        "states stored are one process's; --threads and --max-memory are each process's.\n"
        "\n";
#endif
    // From here on, the options, the goal grammar, the parameters and the exit statuses come from
    // the shared tables and texts, with the solver's own remarks placed between them.
    text += optionLines(kOptions);
    text +=
        "\n"
        "Goal grammar (the same as a script's check lines):\n";
    text += kGoalGrammar;
    text +=
        "  The solver's goals cannot compare frame: a state seen at an earlier frame is not\n"
        "  tried again.\n"
        "\n"
        "Inputs are tried in this order each frame: - L R J LJ RJ S LS RS JS LJS RJS (left and\n"
        "right together play as neither); of the optimal scripts, the first in this order,\n"
        "frame by frame, is given, whatever the number of threads.\n"
        "\n"
        "Movement parameters for --set (name, the game's value, range, unit):\n";
    text += motionParamLines();
    text += "\n";
    text += kExitStatusHelp;
    text +=
        "0 comes with its proof, and 1 is proven. Given up (3) or stopped (130), the solver\n"
        "has proven only that no shorter script exists, and writes the script found, if any.\n";
    return text;
}
