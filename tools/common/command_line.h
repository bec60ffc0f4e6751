#pragma once

#include "script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a tool's command line asks for. Each tool's table names the options it takes; the
// others stay as they are here.
struct Options {
    bool help = false;
    bool version = false;
    std::string script;        // empty: none given; "-": standard input
    std::string ghost;         // empty: no ghost script
    std::vector<KeyRun> sets;  // --set, in their order, played before the script's first line
    std::string level;         // empty: level one; else a level drawn in Tiled
    // The replay tool's outputs and selection.
    std::string png;         // empty: no picture
    std::string frames;      // empty: no frames
    std::string expect;      // empty: print the CSV instead of comparing it
    std::int64_t every = 0;  // 0: every frame
    bool last = false;
    // The lab's outputs.
    std::string record;  // empty: not asked for
    std::string trace;
    bool noBranches = false;  // the recording saved without its branches beside it
    // The property check's plan and findings; 0: the check's default.
    std::int64_t runs = 0;
    std::int64_t framesPerRun = 0;
    std::int64_t seed = 0;
    std::int64_t exhaustive = 0;
    std::int64_t threads = 0;
    std::vector<std::string> properties;  // --property, in their order
    std::string out;                      // empty: not asked for
    // The solver's goal, start and bounds; its threads and out are the check's fields above.
    std::string goal;
    bool each = false;
    std::string from;            // empty: from the spawn
    std::int64_t maxFrames = 0;  // 0: the solver's default
    std::string maxMemory;       // empty: half the machine's memory
};

enum class OptionKind { kFlag, kPath, kCount, kSet, kList };

constexpr std::int64_t kMaxCount = 1000000000000000000;  // frames; far beyond any run

// One option: its names, what it takes, where its value goes and its line in --help.
struct OptionEntry {
    const char* name;
    const char* shortName;  // or null
    OptionKind kind;
    bool Options::*flag;
    std::string Options::*path;
    std::int64_t Options::*count;
    const char* valueName;
    const char* help;  // its lines after the first start under the first by themselves
    std::vector<std::string> Options::*list = nullptr;  // kList: every value, in order
    const char* counted = "frames";                     // kCount: what it counts, or null
    std::int64_t most = kMaxCount;                      // kCount: the largest value taken
};

// --level, the same in every tool that plays a level.
constexpr OptionEntry kLevelOption = {
    "--level",
    nullptr,
    OptionKind::kPath,
    nullptr,
    &Options::level,
    nullptr,
    "FILE",
    "play the level drawn in Tiled in FILE (a .tmj map) instead of level one"};

// --help and --version, the same in every tool.
constexpr OptionEntry kHelpOption = {"--help", "-h",    OptionKind::kFlag, &Options::help,
                                     nullptr,  nullptr, nullptr,           "print this help"};
constexpr OptionEntry kVersionOption = {
    "--version", nullptr, OptionKind::kFlag, &Options::version,
    nullptr,     nullptr, nullptr,           "print the tool's name and version"};

// A tool's options, in the order --help lists them.
struct OptionTable {
    const OptionEntry* first;
    std::size_t size;

    template <std::size_t N>
    constexpr OptionTable(const OptionEntry (&entries)[N]) : first(entries), size(N) {}
    const OptionEntry* begin() const { return first; }
    const OptionEntry* end() const { return first + size; }
};

// Reads the arguments after the program's name into `options`: the options of `table` (as
// --name VALUE or --name=VALUE; -- ends them) and at most one script. False with `error` set
// for an unknown, repeated or malformed option or a second script.
bool parseOptions(int argc, char** argv, OptionTable table, Options& options, std::string& error);

// The table's lines for --help.
std::string optionLines(OptionTable table);

// Prints the help on standard output; returns the exit status.
int printHelp(const std::string& text);
// Prints "PROGRAM VERSION" on standard output; returns the exit status.
int printVersion();
