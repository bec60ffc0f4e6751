#include "solve.h"

#include "solve_detail.h"

int runSolve(const SolveOptions& options) {
    solving::Solve solve(options);
    return solve.run();
}
