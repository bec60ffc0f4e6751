#include "command_line.h"
#include "exit_status.h"
#include "failure.h"
#include "sweep.h"
#include "sweep_options.h"
#include "tool_start.h"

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
