#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Keys of a script line, as bits; the CSV names them in this order.
constexpr unsigned kKeyLeft = 1u;
constexpr unsigned kKeyRight = 2u;
constexpr unsigned kKeyJump = 4u;
constexpr unsigned kKeySprint = 8u;

constexpr std::int64_t kMaxRunFrames = 100000000;  // frames on one script line

// One script line: hold these keys for this many frames.
struct KeyRun {
    std::int64_t count;
    unsigned keys;
};

struct ScriptError {
    std::int64_t line;
    std::string message;
};

enum class LineKind { kBlank, kRun, kBad };

// Reads one line (without its line end). A bad line leaves its reason in `message`.
LineKind parseLine(const std::string& line, KeyRun& run, std::string& message);

// Reads the whole script. Stops at the first bad line and describes it in `error`.
bool parseScript(std::istream& in, std::vector<KeyRun>& runs, ScriptError& error);

// The keys as the CSV prints them: a subset of "LRJS" in that order, or "-".
std::string keyNames(unsigned keys);
