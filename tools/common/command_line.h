#pragma once

#include "common/cores.h"
#include "common/script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// What every tool's command line may give; each tool's options derive from it, adding their
// own fields, which only that tool's table names.
struct SharedOptions {
    bool help = false;
    bool version = false;
    std::string script;        // the argument that is no option; empty: none; "-": standard input
    std::vector<KeyRun> sets;  // --set, in their order, played before the script's first line
    std::string level;         // empty: level one; else a level drawn in Tiled
    std::int64_t threads = 0;  // 0: not given
};

// What an option takes. The tools read "-" as standard input and write "-" as standard output;
// the parser refuses it for an output that cannot be standard output.
enum class OptionKind {
    kFlag,
    kText,            // a value that names no file: a goal, a size
    kInput,           // a file read; "-" is standard input
    kOutput,          // a file written, never standard output
    kOutputOrStdout,  // a file written; "-" is standard output
    kFolder,          // a folder made
    kCount,           // a whole number
    kSet,             // NAME=VALUE of a movement parameter, into `sets`
    kList,            // a value each time it is given, into `list`
    kRenamed,         // an old name, refused with the name it has now (`renamedTo`)
};

constexpr std::int64_t kMaxCount = 1000000000000000000;  // frames; far beyond any run

// One option of a tool whose options are `Fields`: its names, what it takes, where its value
// goes and its line in --help. A kSet option's values go to `sets`.
template <class Fields>
struct OptionEntry {
    const char* name;
    const char* shortName;  // or null
    OptionKind kind;
    bool Fields::*flag;
    std::string Fields::*path;
    std::int64_t Fields::*count;
    const char* valueName;
    const char* help;  // its lines after the first start under the first by themselves
    std::vector<std::string> Fields::*list = nullptr;  // kList: every value, in order
    const char* counted = "frames";                    // kCount: what it counts, or null
    std::int64_t most = kMaxCount;                     // kCount: the largest value taken
    const char* renamedTo = nullptr;                   // kRenamed: the option's name now
};

// --level, the same in every tool that plays a level.
template <class Fields>
constexpr OptionEntry<Fields> kLevelOption = {
    "--level",
    nullptr,
    OptionKind::kInput,
    nullptr,
    &SharedOptions::level,
    nullptr,
    "FILE",
    "play the level drawn in Tiled in FILE (a .tmj map) instead of level one"};

// An option's old name, which --help lists with its new one and the parser refuses, naming it.
template <class Fields>
constexpr OptionEntry<Fields> renamedOption(const char* name, const char* valueName,
                                            const char* renamedTo, const char* help) {
    return {name,      nullptr,   OptionKind::kRenamed,
            nullptr,   nullptr,   nullptr,
            valueName, help,      nullptr,
            nullptr,   kMaxCount, renamedTo};
}

// --help and --version, the same in every tool.
template <class Fields>
constexpr OptionEntry<Fields> kHelpOption = {
    "--help", "-h",    OptionKind::kFlag, &SharedOptions::help,
    nullptr,  nullptr, nullptr,           "print this help"};
template <class Fields>
constexpr OptionEntry<Fields> kVersionOption = {
    "--version", nullptr, OptionKind::kFlag, &SharedOptions::version,
    nullptr,     nullptr, nullptr,           "print the tool's name and version"};

// --set, with the tool's own text for what a changed parameter changes; its values go to `sets`.
template <class Fields>
constexpr OptionEntry<Fields> setOption(const char* help) {
    return {"--set", nullptr, OptionKind::kSet, nullptr, nullptr, nullptr, "NAME=VALUE", help};
}

// --threads, with the tool's own text for what its threads do; by default a tool runs on one
// for each core it may run on (threadsToUse).
template <class Fields>
constexpr OptionEntry<Fields> threadsOption(const char* help) {
    return {
        "--threads", nullptr, OptionKind::kCount, nullptr,    nullptr, &SharedOptions::threads, "N",
        help,        nullptr, "threads",          kMaxThreads};
}

// An option as the parser reads it: its entry's text, and where in one tool's options its value
// goes (nowhere, for --help's lines alone).
struct BoundOption {
    const char* name;
    const char* shortName;
    OptionKind kind;
    const char* valueName;
    const char* help;
    const char* counted;
    std::int64_t most;
    const char* renamedTo;
    bool* flag;
    std::string* path;
    std::int64_t* count;
    std::vector<std::string>* list;
};

// A tool's table, in the order --help lists its options, bound to `options` (or to nothing).
template <class Fields, std::size_t N>
std::vector<BoundOption> bindOptions(const OptionEntry<Fields> (&table)[N], Fields* options) {
    static_assert(std::is_base_of_v<SharedOptions, Fields>,
                  "a tool's options hold the shared ones");
    std::vector<BoundOption> bound;
    for (const OptionEntry<Fields>& entry : table) {
        const auto where = [options](auto field) {
            return options != nullptr && field != nullptr ? &(options->*field) : nullptr;
        };
        bound.push_back({entry.name, entry.shortName, entry.kind, entry.valueName, entry.help,
                         entry.counted, entry.most, entry.renamedTo, where(entry.flag),
                         where(entry.path), where(entry.count), where(entry.list)});
    }
    return bound;
}

// Reads the arguments after the program's name into `options`: the options of `table` (as
// --name VALUE or --name=VALUE; -- ends them) and at most one other argument, a script unless
// `argumentName` names it otherwise. False with `error` set for an unknown, repeated or malformed
// option or a second argument.
bool parseBoundOptions(int argc, char** argv, const std::vector<BoundOption>& table,
                       SharedOptions& options, std::string& error, const char* argumentName);
template <class Fields, std::size_t N>
bool parseOptions(int argc, char** argv, const OptionEntry<Fields> (&table)[N], Fields& options,
                  std::string& error, const char* argumentName = "script") {
    return parseBoundOptions(argc, argv, bindOptions(table, &options), options, error,
                             argumentName);
}

// The table's lines for --help.
std::string boundOptionLines(const std::vector<BoundOption>& table);
template <class Fields, std::size_t N>
std::string optionLines(const OptionEntry<Fields> (&table)[N]) {
    return boundOptionLines(bindOptions(table, static_cast<Fields*>(nullptr)));
}

// Refuses a second input read from standard input ("-"): `inputs` are each input's name in a
// message ("the script", "--level") and its path. False with `error` set.
bool refuseTwoStandardInputs(const std::vector<std::pair<const char*, std::string>>& inputs,
                             std::string& error);

// Prints the help on standard output; returns the exit status.
int printHelp(const std::string& text);
// Prints "PROGRAM VERSION" on standard output; returns the exit status.
int printVersion();
