/*
 * Parses the command line, answers a request for help or the version, and otherwise runs the
 * solver, joined to the other processes when mpirun started this one.
 */
#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/tool_start.h"
#include "solve/solve.h"
#include "solve/solve_options.h"

#include <string>

#if PLATFORM_MPI
#include "solve/partitioned_search.h"
#endif

namespace {

int solveMain(int argc, char** argv) {
    SolveOptions options;
    std::string error;
    if (!parseSolveOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(solveUsage());
    }
    if (options.version) {
        return printVersion();
    }
#if PLATFORM_MPI
    if (MpiRun::startedByMpirun()) {
        // Its destructor leaves MPI, so it must outlive runSolve; bad options, help and version
        // return before MPI is joined.
        MpiRun run(argc, argv);
        run.quietUnlessFirst();
        return runSolve(options, &run);
    }
#endif
    return runSolve(options);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-solve", solveMain, argc, argv);
}
