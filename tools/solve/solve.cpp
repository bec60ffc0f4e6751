/*
 * Builds one Solve for the call and returns its exit status.
 */
#include "solve/solve.h"

#include "solve/solve_detail.h"

int runSolve(const SolveOptions& options, const MpiRun* mpi) {
    solving::Solve solve(options, mpi);
    return solve.run();
}
