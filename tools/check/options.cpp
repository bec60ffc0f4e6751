#include "options.h"

#include "message.h"
#include "properties.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <thread>

constexpr std::int64_t kMostRuns = 1000000000;
constexpr std::int64_t kMostFrames = 100000000;  // frames per run, as long as one script line
constexpr std::int64_t kMostDepth = 12;          // frames of every input: 12^12 sequences
constexpr std::int64_t kMostThreads = 1024;

namespace {

// Reads a whole number from `low` to `high`.
bool readCount(const std::string& text, std::uint64_t low, std::uint64_t high,
               std::uint64_t& value) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return value >= low && value <= high;
}

struct Given {
    bool runs = false, frames = false, seed = false, depth = false, threads = false;
};

bool applyOption(const std::string& name, const std::string& value, CheckOptions& options,
                 Given& given, std::string& error) {
    const auto count = [&](bool& seen, std::uint64_t low, std::uint64_t high, auto& field) {
        if (seen) {
            error = name + " given twice";
            return false;
        }
        seen = true;
        std::uint64_t read = 0;
        if (!readCount(value, low, high, read)) {
            error = name + " needs a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not " + inQuotes(value, kFieldEchoLimit);
            return false;
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(read);
        return true;
    };
    CheckPlan& plan = options.plan;
    if (name == "--runs") {
        return count(given.runs, 1, kMostRuns, plan.runs);
    }
    if (name == "--frames") {
        return count(given.frames, 1, kMostFrames, plan.frames);
    }
    if (name == "--seed") {
        return count(given.seed, 0, UINT64_MAX, plan.seed);
    }
    if (name == "--exhaustive") {
        return count(given.depth, 1, kMostDepth, plan.depth);
    }
    if (name == "--threads") {
        return count(given.threads, 1, kMostThreads, plan.threads);
    }
    if (name == "--property") {
        Property property{};
        if (!propertyByName(value, property)) {
            error = "no property " + inQuotes(value, kFieldEchoLimit) + "; the properties are " +
                    propertyNames();
            return false;
        }
        if ((options.properties & propertyBit(property)) != 0) {
            error = "--property " + value + " given twice";
            return false;
        }
        options.properties |= propertyBit(property);
        return true;
    }
    if (name == "--set") {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos) {
            error = name + " needs NAME=VALUE, not " + inQuotes(value, kFieldEchoLimit);
            return false;
        }
        KeyRun set{};
        std::string message;
        if (!parseSet(std::string_view(value).substr(0, equals),
                      std::string_view(value).substr(equals + 1), set, message)) {
            error = name + ": " + message;
            return false;
        }
        options.sets.push_back(set);
        return true;
    }
    if (!options.out.empty()) {
        error = name + " given twice";
        return false;
    }
    options.out = value;
    return true;
}

}  // namespace

bool parseCheckOptions(int argc, char** argv, CheckOptions& options, std::string& error) {
    options.plan.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Given given;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        static const char* const kTaking[] = {"--set",    "--property",   "--runs",
                                              "--frames", "--seed",       "--exhaustive",
                                              "--threads", "--out"};
        if (std::find(std::begin(kTaking), std::end(kTaking), name) == std::end(kTaking)) {
            error = (argument.empty() || argument[0] != '-' ? "unexpected argument "
                                                             : "unknown option ") +
                    inQuotes(argument, kFieldEchoLimit);
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (!applyOption(name, value, options, given, error)) {
            return false;
        }
    }
    return true;
}

std::string checkUsage() {
    const CheckPlan defaults;
    return "Usage: platform-check [OPTION]...\n"
           "\n"
           "Plays seeded random scripts on a level of Platform Test! and judges every frame on\n"
           "the properties of movement and collision; a failure is shrunk to a short script that\n"
           "breaks the same property at its last frame. Prints one line per property, then\n"
           "'N passed, N failed'; the exit status is 1 when any property failed.\n"
           "\n"
           "  --set NAME=VALUE  check with a movement parameter changed; repeatable\n"
           "  --property NAME   check this property only; repeatable (default: all of " +
           propertyNames() +
           ")\n"
           "  --runs N          random scripts to play (default " +
           std::to_string(defaults.runs) +
           ")\n"
           "  --frames N        frames of each script (default " +
           std::to_string(defaults.frames) +
           ")\n"
           "  --seed S          the seed the scripts are drawn from (default " +
           std::to_string(defaults.seed) +
           ")\n"
           "  --exhaustive D    also every input sequence of D frames from a state of each run\n"
           "  --threads N       threads to play on (default: every core)\n"
           "  --out DIR         write each failure's shrunk script as DIR/PROPERTY-N.script,\n"
           "                    with a picture of its last frames, DIR/PROPERTY-N.svg\n"
           "  -h, --help        print this help\n"
           "\n"
           "Exit status: 0 every property held; 1 a property failed, or a file could not be\n"
           "written; 2 bad options or a bad level.\n";
}
