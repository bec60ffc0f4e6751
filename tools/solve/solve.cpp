#include "solve.h"

#include "solve_detail.h"

int runSolve(const Options& options) {
    solving::Solve solve(options);
    return solve.run();
}
