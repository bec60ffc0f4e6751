#pragma once

#include "check/check_run.h"
#include "common/command_line.h"
#include "common/script.h"

#include <string>
#include <vector>

// What platform-check's command line asks for.
struct CheckOptions : SharedOptions {
    unsigned properties = 0;  // property bits; every property when none is named
    std::string out;          // empty: the findings are printed only
    std::string keepScripts;  // empty: the runs' scripts are not written
    CheckPlan plan;
};

// Reads the arguments; false with `error` set for an unknown, repeated or malformed option.
bool parseCheckOptions(int argc, char** argv, CheckOptions& options, std::string& error);

std::string checkUsage();
