#pragma once

#include "common/command_line.h"

#include <cstdint>
#include <string>

constexpr int kDefaultMaxFrames = 3600;    // frames, a minute of play
constexpr int kMaxSearchFrames = 1000000;  // frames; the depth a search may be asked for

// What platform-solve's command line asks for beside the shared options.
struct SolveOptions : SharedOptions {
    std::string goal;  // empty: --each
    bool each = false;
    std::string png;             // empty: no picture
    std::string from;            // empty: from the spawn
    std::int64_t maxFrames = 0;  // 0: the solver's default
    std::string maxMemory;       // empty: defaultMaxMemory()
    std::string out;             // empty: the script to standard output
};

// Reads the solver's arguments; false with `error` set.
bool parseSolveOptions(int argc, char** argv, SolveOptions& options, std::string& error);
// Reads a size such as 512M, 4G or 1000000 (bytes; K, M, G and T count in 1024s).
bool parseByteSize(const std::string& text, std::uint64_t& bytes);
// The machine's memory less what the system keeps: an eighth of it, at least 2 GiB; bytes.
std::uint64_t defaultMaxMemory();
std::string solveUsage();
