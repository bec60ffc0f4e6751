#pragma once

#include "sweep/sweep_options.h"

class SweepShare;

// The whole sweep the options ask for, from SDL's start to its shutdown; returns the exit
// status, with its message already on standard error. With `share`, this process's share of
// a sweep spread over the processes of an MPI run.
int runSweep(const SweepOptions& options, SweepShare* share = nullptr);
