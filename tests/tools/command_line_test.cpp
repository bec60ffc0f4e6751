// The command line every tool shares, each built binary run as a user runs it.
#include "child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

constexpr support::Millis kRunTimeout{10000};

struct Tool {
    const char* name;
    const char* binary;
};

const Tool kTools[] = {
    {"platform-replay", TOOL_REPLAY},  {"platform-lab", TOOL_LAB},
    {"platform-solve", TOOL_SOLVE},    {"platform-check", TOOL_CHECK},
    {"make-sprite", TOOL_MAKE_SPRITE},
};

struct Outcome {
    int status;  // the exit status, or -1 when it did not exit in time
    std::string out;
    std::string err;
};

Outcome run(const Tool& tool, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{tool.binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    support::Child child;
    if (!child.start(argv, {}, ".")) {
        ADD_FAILURE() << tool.name << " did not start";
        return Outcome{-1, "", ""};
    }
    const std::optional<int> status = child.waitExit(kRunTimeout);
    const bool exited = status.has_value() && WIFEXITED(*status);
    return Outcome{exited ? WEXITSTATUS(*status) : -1, child.out(), child.err()};
}

TEST(ToolCommandLine, VersionIsOneLineWithTheToolsNameAndStatusZero) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Outcome result = run(tool, {"--version"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(tool.name) + " " + PLATFORM_VERSION + "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(ToolCommandLine, HelpListsVersion) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Outcome result = run(tool, {"--help"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("\n  --version "), std::string::npos) << result.out;
    }
}

TEST(ToolCommandLine, VersionTakesNoValue) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Outcome result = run(tool, {"--version=1"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string(tool.name) + ": --version takes no value (see --help)\n");
    }
}

}  // namespace
