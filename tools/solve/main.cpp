#include "command_line.h"
#include "exit_status.h"
#include "failure.h"
#include "solve.h"
#include "solve_options.h"
#include "tool_start.h"

#include <string>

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
    return runSolve(options);
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-solve", solveMain, argc, argv);
}
