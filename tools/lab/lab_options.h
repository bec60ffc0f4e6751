#pragma once

#include "common/command_line.h"
#include "common/failure.h"

#include <string>

// What platform-lab's command line asks for beside the shared options.
struct LabOptions : SharedOptions {
    std::string record;       // empty: not asked for
    std::string trace;        // empty: not asked for
    std::string ghost;        // empty: no ghost script
    bool noBranches = false;  // the recording saved without its branches beside it
    bool noKeepTake = false;  // closing without --record keeps no take in a new file
};

// Reads the lab's arguments; on a bad one `error` says why.
bool parseLabOptions(int argc, char** argv, LabOptions& options, std::string& error);

// The --help text, with the control keys.
std::string labUsage();

// Whether --record names the script given, which is then the file the take is saved to.
bool recordsTheScript(const LabOptions& options);

// Checks, before anything is shown, that the outputs can be written (else kExitFailure) and
// that none of them is an input or the other output (kExitBadInput); --record may name the
// script.
bool checkLabOutputs(const LabOptions& options, Failure& failure);
