// The command line every tool shares, each built binary run as a user runs it.
#include "child.h"
#include "files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr support::Millis kRunTimeout{60000};  // a sanitized build on a busy machine

struct Tool {
    const char* name;
    const char* binary;
};

const Tool kReplay{"platform-replay", TOOL_REPLAY};
const Tool kLab{"platform-lab", TOOL_LAB};
const Tool kSolve{"platform-solve", TOOL_SOLVE};
const Tool kCheck{"platform-check", TOOL_CHECK};

const Tool kTools[] = {
    {"platform-replay", TOOL_REPLAY}, {"platform-lab", TOOL_LAB},
    {"platform-solve", TOOL_SOLVE},   {"platform-check", TOOL_CHECK},
    {"platform-sweep", TOOL_SWEEP},   {"make-sprite", TOOL_MAKE_SPRITE},
};

struct Outcome {
    int status;  // the exit status, or -1 when it did not exit in time
    std::string out;
    std::string err;
};

// Runs the tool with the arguments, its standard input the file `input` when one is given.
Outcome run(const Tool& tool, const std::vector<std::string>& arguments,
            const std::string& input = "") {
    std::vector<std::string> argv{tool.binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!input.empty()) {
        std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"$STDIN_FILE\""};
        argv.insert(argv.begin(), shell.begin(), shell.end());
    }
    support::Child child;
    if (!child.start(argv, {{"STDIN_FILE", input}}, ".")) {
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

// One table of exit statuses, the same in every tool's --help: 1 is the answer no, 4 a file
// that cannot be read or written, 130 every stop signal the tools catch.
TEST(ToolCommandLine, HelpShowsTheOneTableOfExitStatuses) {
    const std::string head = "Exit status, the same for every tool of Platform Test!:\n";
    const std::string last = "  130  stopped by SIGINT, SIGTERM or SIGHUP\n";
    std::string first;
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const std::string help = run(tool, {"--help"}).out;
        const std::size_t start = help.find(head);
        const std::size_t end = help.find(last, start);
        ASSERT_NE(start, std::string::npos) << help;
        ASSERT_NE(end, std::string::npos) << help;
        const std::string table = help.substr(start, end + last.size() - start);
        EXPECT_NE(table.find("\n  1    the answer is no: "), std::string::npos) << table;
        EXPECT_NE(table.find("\n  4    a file could not be read or written"), std::string::npos)
            << table;
        if (first.empty()) {
            first = table;
        }
        EXPECT_EQ(table, first);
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

// "-" reads standard input where a tool reads a file, and writes standard output where it
// writes one: the same run as with the file.
TEST(ToolCommandLine, DashIsStandardInputOrOutputAsTheFileWouldBe) {
    support::TempFolder folder{"dash"};
    const std::string script = folder.file("start.script").string();
    ASSERT_TRUE(support::writeFile(script, "10 R\n3 RJ\n"));
    const std::string level = std::string(PLATFORM_LEVELS_DIR) + "/ledge.tmj";
    const std::string trace = folder.file("start.csv").string();
    ASSERT_TRUE(support::writeFile(trace, run(kReplay, {script}).out));
    struct Case {
        const Tool& tool;
        std::vector<std::string> withFile;
        std::vector<std::string> withDash;
        std::string input;  // standard input for the run with "-"
    };
    const Case cases[] = {
        {kSolve,
         {"--goal", "posX >= 200", "--from", script},
         {"--goal", "posX >= 200", "--from", "-"},
         script},
        {kSolve, {"--goal", "posX >= 200"}, {"--goal", "posX >= 200", "--out", "-"}, ""},
        {kSolve,
         {"--goal", "posX >= 200", "--level", level},
         {"--goal", "posX >= 200", "--level", "-"},
         level},
        {kReplay, {"--level", level, script}, {"--level", "-", script}, level},
        {kReplay,
         {"--ghost", script, "--png", folder.file("a.png").string(), script},
         {"--ghost", "-", "--png", folder.file("b.png").string(), script},
         script},
        {kReplay, {"--expect", trace, script}, {"--expect", "-", script}, trace},
        {kCheck, {"--level", level, "--runs", "5"}, {"--level", "-", "--runs", "5"}, level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool.name) + " " + c.withDash.back());
        const Outcome file = run(c.tool, c.withFile);
        const Outcome dash = run(c.tool, c.withDash, c.input);
        EXPECT_EQ(dash.status, file.status) << dash.err;
        // What names the file (the solver's first line) names "-".
        std::string expected = file.out;
        if (const std::size_t at = expected.find(c.input);
            !c.input.empty() && at != std::string::npos) {
            expected.replace(at, c.input.size(), "-");
        }
        EXPECT_EQ(dash.out, expected);
        EXPECT_NE(file.out, "");
    }
    EXPECT_EQ(support::readFile(folder.file("a.png")), support::readFile(folder.file("b.png")));
}

// Where "-" cannot work, it is refused before anything runs, saying why.
TEST(ToolCommandLine, DashIsRefusedWhereItCannotWork) {
    struct Case {
        const Tool& tool;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {kReplay,
         {"--level", "-"},
         "the script and --level cannot both be read from standard input (-) (the script is, "
         "when it is not given)"},
        {kReplay,
         {"--expect", "-", "-"},
         "the script and --expect cannot both be read from standard input (-)"},
        {kReplay,
         {"--png", "-", "x.script"},
         "--png writes a file, and - (standard output) cannot be one"},
        {kReplay,
         {"--frames", "-", "x.script"},
         "--frames makes a folder, and - (standard output) cannot be one"},
        {kLab, {"--record", "-"}, "--record writes a file, and - (standard output) cannot be one"},
        {kLab, {"--trace", "-"}, "--trace writes a file, and - (standard output) cannot be one"},
        {kLab,
         {"--ghost", "-", "-"},
         "the script and --ghost cannot both be read from standard input (-)"},
        {kSolve,
         {"--each", "--png", "-"},
         "--png writes a file, and - (standard output) cannot be one"},
        {kSolve,
         {"--goal", "posX > 1", "--from", "-", "--level", "-"},
         "--from and --level cannot both be read from standard input (-)"},
        {kCheck, {"--out", "-"}, "--out makes a folder, and - (standard output) cannot be one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool.name) + " " + c.arguments.front());
        const Outcome result = run(c.tool, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string(c.tool.name) + ": " + c.message + " (see --help)\n");
    }
}

// The most threads the process had at once while it ran, from /proc/PID/status.
int mostThreads(support::Child& child) {
    int most = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child.running() && std::chrono::steady_clock::now() < deadline) {
        std::ifstream status("/proc/" + std::to_string(child.pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Threads:", 0) == 0) {
                most = std::max(most, std::stoi(line.substr(8)));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return most;
}

// Without --threads, a tool runs on as many threads as the cores it may run on (its CPU
// affinity, as taskset sets it), not on one for each core of the machine.
TEST(ToolCommandLine, ThreadsDefaultToTheCoresTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3) {
        GTEST_SKIP() << "needs 3 cores to tell 2 from all";
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
        }
    }
    // The children inherit the test's affinity; each test runs in a process of its own.
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);

    const Outcome solve = run(kSolve, {"--goal", "posX >= 120"});
    EXPECT_EQ(solve.status, 0) << solve.err;
    EXPECT_NE(solve.err.find(", 2 threads\n"), std::string::npos) << solve.err;

    // The check's threads beside its two players: the main thread, which waits, and the one
    // that watches for a stop.
    support::Child check;
    ASSERT_TRUE(check.start({TOOL_CHECK, "--runs", "2000"}, {}, "."));
    const int threads = mostThreads(check);
    ASSERT_TRUE(check.waitExit(kRunTimeout).has_value());
    EXPECT_GE(threads, 3);
    EXPECT_LE(threads, 4);
}

}  // namespace
