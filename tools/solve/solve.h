#pragma once

#include "solve_options.h"

// The whole solve the options ask for, from SDL's start to its shutdown; returns the exit
// status, with its statement or message already on standard error.
int runSolve(const SolveOptions& options);
