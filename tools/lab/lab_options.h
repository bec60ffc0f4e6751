#pragma once

#include "command_line.h"
#include "failure.h"

#include <string>

// Reads the lab's arguments; on a bad one `error` says why.
bool parseLabOptions(int argc, char** argv, Options& options, std::string& error);

// The --help text, with the control keys.
std::string labUsage();

// Checks, before anything is shown, that the outputs can be written (else kExitFailure) and
// that none of them is the script or the other output (kExitBadInput).
bool checkLabOutputs(const Options& options, Failure& failure);
