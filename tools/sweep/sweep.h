#pragma once

#include "sweep/sweep_options.h"

// The whole sweep the options ask for, from SDL's start to its shutdown; returns the exit
// status, with its message already on standard error.
int runSweep(const SweepOptions& options);
