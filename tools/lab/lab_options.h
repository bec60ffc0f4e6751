#pragma once

#include "command_line.h"
#include "failure.h"

#include <string>

// Reads the lab's arguments; on a bad one `error` says why.
bool parseLabOptions(int argc, char** argv, Options& options, std::string& error);

// The --help text, with the control keys.
std::string labUsage();

// Whether --record names the script given, which is then the file the take is saved to.
bool recordsTheScript(const Options& options);

// Checks, before anything is shown, that the outputs can be written (else kExitFailure) and
// that none of them is an input or the other output (kExitBadInput); --record may name the
// script.
bool checkLabOutputs(const Options& options, Failure& failure);
