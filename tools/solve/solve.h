#pragma once

#include "solve/solve_options.h"

class MpiRun;

// The whole solve the options ask for, from SDL's start to its shutdown; returns the exit
// status, with its statement or message already on standard error. With `mpi`, one search
// over the run's processes, of which the first says and writes what it finds.
int runSolve(const SolveOptions& options, const MpiRun* mpi = nullptr);
