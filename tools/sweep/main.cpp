#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/tool_start.h"
#include "sweep/sweep.h"
#include "sweep/sweep_options.h"

#include <string>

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
    return runSweep(options);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-sweep", sweepMain, argc, argv);
}
