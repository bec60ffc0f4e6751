#pragma once

#include "script.h"

#include <string>
#include <vector>

constexpr int kExitFailure = 1;   // no display, or a file that cannot be read or written
constexpr int kExitBadInput = 2;  // a bad script or bad options

struct LabOptions {
    bool help = false;
    std::string record;  // empty: not asked for
    std::string trace;
    std::string script;
    std::string ghost;  // empty: no ghost script
};

// The --help text, with the control keys.
std::string labUsage();

// Reads the command line; on a bad one `error` says why.
bool parseLabArguments(int argc, char** argv, LabOptions& options, std::string& error);

// Reads the script with the replay tool's parser. On failure `error` is the message and
// `status` the exit status: kExitFailure for a file that cannot be read, kExitBadInput for a
// bad line.
bool readLabScript(const std::string& path, std::vector<KeyRun>& runs, std::string& error,
                   int& status);

// Checks, before anything is shown, that the outputs can be written (else `status` is
// kExitFailure) and that none of them is the script or the other output (kExitBadInput).
bool checkLabOutputs(const LabOptions& options, std::string& error, int& status);
