// Mark lines in the replay tool: passed by when a script is played, so that a script with
// mark lines plays to the trace it plays without them, and listed in --help's grammar.
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace replay_test;

namespace {

constexpr const char* kGoldenNames[] = {"first-landing", "first-pillar", "power-up",
                                        "standing-jump"};

// The replay tool passes mark lines by: each golden script with a mark line before and after
// each of its lines plays to its golden trace.
TEST_F(ReplayTool, AScriptWithMarkLinesPlaysToTheTraceWithout) {
    for (const char* name : kGoldenNames) {
        SCOPED_TRACE(name);
        const std::string golden = readFile(fs::path(kGoldenDir) / (std::string(name) + ".csv"));
        const std::string text = readFile(fs::path(kGoldenDir) / (std::string(name) + ".script"));
        std::string marked = "mark the spawn\n";
        int n = 0;
        for (const std::string& line : lines(text)) {
            marked += line + "\nmark line " + std::to_string(++n) + "\n";
        }
        const ToolRun result = run(quote(script(marked)));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, golden);
    }
}

TEST_F(ReplayTool, TheHelpListsTheMarkLine) {
    const ToolRun help = run("--help");
    EXPECT_NE(help.out.find("  mark   = [blanks] mark blanks LABEL [blanks] [# comment]\n"),
              std::string::npos)
        << help.out;
}

}  // namespace
