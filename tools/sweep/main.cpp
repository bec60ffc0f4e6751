/*
 * Turns the command line into a sweep's options, answers errors, help and version itself, and
 * hands the rest to runSweep, in a build with MPI as one process's share when mpirun started it.
 */
#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/tool_start.h"
#include "sweep/sweep.h"
#include "sweep/sweep_options.h"

#include <string>

#if PLATFORM_MPI
#include "solve/partitioned_search.h"
#include "sweep/sweep_share.h"

#include <memory>
#endif

namespace {

int sweepMain(int argc, char** argv) {
    SweepOptions options;
    std::string error;
    if (!parseSweepOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(sweepUsage());
    }
    if (options.version) {
        return printVersion();
    }
#if PLATFORM_MPI
    if (MpiRun::startedByMpirun()) {
        MpiRun run(argc, argv);
        run.quietUnlessFirst();
        // Declared after run because the share keeps a reference to it, and so is destroyed first.
        const std::unique_ptr<SweepShare> share = shareSweep(run);
        return runSweep(options, share.get());
    }
#endif
    return runSweep(options);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-sweep", sweepMain, argc, argv);
}
