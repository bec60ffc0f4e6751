#pragma once

#include "check_run.h"
#include "script.h"

#include <string>
#include <vector>

// What platform-check's command line asks for.
struct CheckOptions {
    bool help = false;
    bool version = false;
    std::string level;         // empty: level one; else a map drawn in Tiled
    std::vector<KeyRun> sets;  // --set, in their order
    unsigned properties = 0;   // property bits; every property when none is named
    std::string out;           // empty: the findings are printed only
    CheckPlan plan;
};

// Reads the arguments; false with `error` set for an unknown, repeated or malformed option.
bool parseCheckOptions(int argc, char** argv, CheckOptions& options, std::string& error);

std::string checkUsage();
