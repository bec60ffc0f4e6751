#pragma once

#include "common/command_line.h"

#include <cstdint>
#include <string>
#include <vector>

// What platform-sweep's command line asks for beside the shared options.
struct SweepOptions : SharedOptions {
    std::vector<std::string> vary;   // NAME=A..B:STEP, one or two
    std::vector<std::string> goals;  // --goal, in their order
    bool each = false;
    bool check = false;
    std::string findings;        // empty: the check's findings are not written
    std::int64_t maxFrames = 0;  // 0: the solver's default
    std::string maxMemory;       // empty: defaultMaxMemory(), shared by the searches at once
    std::string out;             // empty or "-": standard output
    std::string png;             // empty: no picture
};

// Reads the sweep's arguments (the ranges are read by parseVary); false with `error` set.
bool parseSweepOptions(int argc, char** argv, SweepOptions& options, std::string& error);
std::string sweepUsage();
