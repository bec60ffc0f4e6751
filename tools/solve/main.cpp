#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/tool_start.h"
#include "solve/solve.h"
#include "solve/solve_options.h"

#include <string>

#if PLATFORM_MPI
#include "solve/partitioned_search.h"

#include <fcntl.h>
#include <unistd.h>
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
        MpiRun run(argc, argv);
        // The first process alone speaks: the others say the same, or nothing.
        const int quiet = run.rank() != 0 ? open("/dev/null", O_WRONLY) : -1;
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            close(quiet);
        }
        return runSolve(options, &run);
    }
#endif
    return runSolve(options);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-solve", solveMain, argc, argv);
}
