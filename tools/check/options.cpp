/*
 * Turns platform-check's command line into the plan the check runs by, and writes its help text.
 * One option table serves both: parseOptions fills a CheckArguments through the table's member
 * pointers, and optionLines prints the same entries. parseCheckOptions then resolves property
 * names to bits, lays the given numbers over the plan's defaults, settles the thread count and
 * last of all weighs the plan's memory need against what the process may use. A refusal at any of
 * these stages returns false.
 */
#include "check/options.h"

#include "check/properties.h"
#include "common/command_line.h"
#include "common/cores.h"
#include "common/exit_status.h"
#include "common/message.h"

#include <algorithm>
#include <cstdio>

// A depth of 8 already means 429,981,696 sequences, and one frame more would multiply that by 12.
constexpr std::int64_t kMostDepth = 8;  // frames of every input: 12^8 sequences from a state

namespace {

// The command line as given, before the names and numbers become the check's plan.
struct CheckArguments : SharedOptions {
    std::vector<std::string> properties;  // --property, in their order
    std::int64_t runs = 0;                // 0: the check's default, as for those below
    std::int64_t framesPerRun = 0;
    std::int64_t seed = 0;
    std::int64_t exhaustive = 0;
    std::string out;
    std::string keepScripts;
};

// The member pointer in an entry has to suit its kind: a count goes to a std::int64_t, a folder to
// a string and a list to a vector of strings.
constexpr OptionEntry<CheckArguments> kOptions[] = {
    kLevelOption<CheckArguments>,
    setOption<CheckArguments>("check with a movement parameter changed (platform-replay --help\n"
                              "lists them); repeatable"),
    {"--property", nullptr, OptionKind::kList, nullptr, nullptr, nullptr, "NAME",
     "check this property; repeatable (default: every one)", &CheckArguments::properties},
    {"--runs", nullptr, OptionKind::kCount, nullptr, nullptr, &CheckArguments::runs, "N",
     "random scripts to play", nullptr, "runs"},
    {"--frames-per-run", nullptr, OptionKind::kCount, nullptr, nullptr,
     &CheckArguments::framesPerRun, "N", "frames of each script", nullptr, "frames", kMaxRunFrames},
    renamedOption<CheckArguments>("--frames", "N", "--frames-per-run",
                                  "the old name of --frames-per-run, refused now: --frames is\n"
                                  "platform-replay's folder of pictures"),
    {"--seed", nullptr, OptionKind::kCount, nullptr, nullptr, &CheckArguments::seed, "S",
     "the seed the scripts are drawn from", nullptr, nullptr},
    {"--exhaustive", nullptr, OptionKind::kCount, nullptr, nullptr, &CheckArguments::exhaustive,
     "D", "also play every input for D frames from a state of each run", nullptr, "frames",
     kMostDepth},
    threadsOption<CheckArguments>("threads to play on (default: one for each core it may run on)"),
    {"--out", nullptr, OptionKind::kFolder, nullptr, &CheckArguments::out, nullptr, "DIR",
     "write each finding's shrunk script as DIR/PROPERTY-N.script and a picture\n"
     "of its last frames as DIR/PROPERTY-N.svg"},
    {"--keep-scripts", nullptr, OptionKind::kFolder, nullptr, &CheckArguments::keepScripts, nullptr,
     "DIR",
     "write each run's random script as played into the new or empty folder DIR,\n"
     "as DIR/run-N.script, which platform-replay plays to the same frames"},
    kHelpOption<CheckArguments>,
    kVersionOption<CheckArguments>,
};

// 12884901888 as "12.0 GiB".
std::string gibibytes(std::uint64_t bytes) {
    char text[32];
    // The division is done in double to keep the fraction: 1610612736 bytes come out as 1.5 GiB,
    // where integer division would give 1.
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1u << 30));
    return text;
}

// Refuses up front a run too long to keep in memory, rather than running out of it at its end:
// half of what the process may use is left for the rest.
bool fitsInMemory(const CheckPlan& plan, std::string& error) {
    const std::uint64_t needed = runBytes(plan);
    const std::uint64_t usable = usableMemory();
    // Halving the usable amount, rather than doubling the need, cannot overflow. With 16 GiB
    // usable, a plan needing exactly 8 GiB still passes.
    if (needed <= usable / 2) {
        return true;
    }
    // The thread count quoted is the smaller of threads and runs, since a run is played by one
    // thread: 8 threads with 3 runs reads as 3 threads.
    error = "--frames-per-run " + std::to_string(plan.frames) + " keeps about " +
            gibibytes(needed) + " (" + std::to_string(kRunBytesPerFrame) + " bytes a frame on " +
            std::to_string(std::min<std::int64_t>(plan.threads, plan.runs)) +
            " threads), more than half the " + gibibytes(usable) +
            " this process may use: give fewer frames, or fewer --threads";
    return false;
}

}  // namespace

bool parseCheckOptions(int argc, char** argv, CheckOptions& options, std::string& error) {
    CheckArguments given;
    if (!parseOptions(argc, argv, kOptions, given, error)) {
        return false;
    }
    // The shared options have room for a script argument, which this tool has no use for, so it is
    // refused here rather than silently ignored.
    if (!given.script.empty()) {
        error = "unexpected argument " + inQuotes(given.script, kFieldEchoLimit) +
                "; the check plays scripts of its own";
        return false;
    }
    for (const std::string& name : given.properties) {
        Property property{};
        if (!propertyByName(name, property)) {
            error = "no property " + inQuotes(name, kFieldEchoLimit) + "; the properties are " +
                    propertyNames();
            return false;
        }
        // The bits gathered so far serve as the record of names already seen, which relies on
        // options.properties being 0 on entry. It stays 0 when no property is named, and checkMain
        // then takes every property.
        if ((options.properties & propertyBit(property)) != 0) {
            error = "--property " + name + " given twice";
            return false;
        }
        options.properties |= propertyBit(property);
    }
    // This copies only the SharedOptions part of the arguments. Fields that CheckArguments adds
    // itself have to be carried over one by one below, so a new option needs a line there too.
    static_cast<SharedOptions&>(options) = given;
    options.out = given.out;
    options.keepScripts = given.keepScripts;
    CheckPlan& plan = options.plan;
    // Skips 0, the value CheckArguments starts its numbers with, so an option left out keeps the
    // default CheckPlan gives it. The cast is to whatever type the plan's field has.
    const auto take = [](std::int64_t value, auto& field) {
        if (value != 0) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        }
    };
    take(given.runs, plan.runs);
    take(given.framesPerRun, plan.frames);
    take(given.seed, plan.seed);
    take(given.exhaustive, plan.depth);
    // The thread count must be settled before the memory check, which reads it from the plan.
    plan.threads = threadsToUse(given.threads);
    return fitsInMemory(plan, error);
}

std::string checkUsage() {
    // A default-constructed plan supplies the numbers quoted in the help, so the text follows any
    // change to CheckPlan's defaults.
    const CheckPlan defaults;
    return "Usage: platform-check [OPTION]...\n"
           "\n"
           "Plays seeded random scripts on a level of Platform Test! and judges each frame\n"
           "on these properties of its movement and collision:\n  " +
           propertyNames() +
           ".\n"
           "Each failure is shrunk to a short script that breaks the same property at its\n"
           "last frame. Prints one line per property, then 'N passed, N failed'. By default\n"
           "it plays " +
           std::to_string(defaults.runs) + " runs of " + std::to_string(defaults.frames) +
           " frames from seed " + std::to_string(defaults.seed) +
           ".\n"
           "\n" +
           optionLines(kOptions) + "\n" + kExitStatusHelp;
}
