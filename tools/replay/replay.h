#pragma once

#include "options.h"
#include "script.h"

#include <vector>

// Plays the script from SDL's start to its shutdown and writes what the options ask for: the
// CSV (or its comparison with a stored trace), the picture, the frames. Returns the exit status.
int runReplay(const Options& options, const std::vector<KeyRun>& runs);
