// The lab's binary driven from outside where no window is needed: bad command lines, bad
// scripts and unwritable outputs are refused before any window, and without a display the lab
// says that it needs one.
#include "child.h"
#include "files.h"
#include "process_info.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

constexpr const char* kLab = LAB_BINARY;
constexpr const char* kReplay = REPLAY_BINARY;
constexpr support::Millis kExitTimeout{20000};  // milliseconds
constexpr int kStatusFailure = 4;
constexpr int kStatusBadInput = 2;

namespace {

using support::ToolRun;
// Runs the lab where it could not open a window: no display, no driver chosen. Had it tried,
// it would end with the display's error instead of the expected one.
ToolRun runProgram(const char* program, const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    support::Child child;
    EXPECT_TRUE(child.start(argv,
                            {{"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"SDL_RENDER_DRIVER", std::nullopt}},
                            cwd));
    const std::optional<int> status = child.waitExit(kExitTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
    const int code = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return ToolRun{code, child.out(), child.err()};
}

ToolRun runLab(const std::vector<std::string>& args, const fs::path& cwd) {
    return runProgram(kLab, args, cwd);
}

TEST(LabTool, BadCommandLinesAreRefusedWithStatusTwo) {
    support::TempFolder folder;
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--frames"}, "platform-lab: unknown option '--frames' (see --help)\n"},
        {{"--record"}, "platform-lab: --record needs a value (see --help)\n"},
        {{"--trace="}, "platform-lab: --trace needs a value (see --help)\n"},
        {{"--ghost"}, "platform-lab: --ghost needs a value (see --help)\n"},
        {{"--ghost=a", "--ghost", "b"}, "platform-lab: --ghost given twice (see --help)\n"},
        {{"--record", "a", "--record=b"}, "platform-lab: --record given twice (see --help)\n"},
        {{"one", "two"}, "platform-lab: more than one script: 'one' and 'two' (see --help)\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runLab(c.args, folder.path);
        EXPECT_EQ(run.status, kStatusBadInput) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// The replay tool's messages, with the line number, status 2 and nothing written.
TEST(LabTool, ABadScriptIsReportedAsTheReplayToolReportsIt) {
    support::TempFolder folder;
    for (const char* script : {"10 R\n5 X\n", "# fine\n\n0 R\n", "R 10\n", "3 RR\n",
                               "5 -\nset gravity 1.5\n", "set jump 1\n"}) {
        ASSERT_TRUE(support::writeFile(folder.file("bad.script"), script));
        const ToolRun replay = runProgram(kReplay, {"bad.script"}, folder.path);
        const std::string prefix = "platform-replay: bad.script:";
        ASSERT_EQ(replay.err.rfind(prefix, 0), 0u) << replay.err;
        const ToolRun run =
            runLab({"--record", "out.script", "--trace", "out.csv", "bad.script"}, folder.path);
        EXPECT_EQ(run.status, kStatusBadInput) << script;
        EXPECT_EQ(run.err, "platform-lab: bad.script:" + replay.err.substr(prefix.size()));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"bad.script"});
        // The same as a ghost.
        ASSERT_TRUE(support::writeFile(folder.file("good.script"), "5 R\n"));
        const ToolRun ghost = runLab({"--ghost", "bad.script", "good.script"}, folder.path);
        EXPECT_EQ(ghost.status, kStatusBadInput) << script;
        EXPECT_EQ(ghost.err, "platform-lab: bad.script:" + replay.err.substr(prefix.size()));
        // The same read from standard input, as `platform-lab -` reads a script.
        const ToolRun piped =
            runProgram("/bin/sh", {"-c", "exec \"$0\" - < bad.script", kLab}, folder.path);
        EXPECT_EQ(piped.status, kStatusBadInput) << script;
        EXPECT_EQ(piped.err, "platform-lab: standard input:" + replay.err.substr(prefix.size()));
        fs::remove(folder.file("good.script"));
    }
}

TEST(LabTool, UnwritableOrClashingOutputsAreReportedBeforeAnyWindow) {
    support::TempFolder folder;
    fs::create_directory(folder.file("dir"));
    ASSERT_TRUE(support::writeFile(folder.file("play.script"), "5 R\n"));
    fs::create_symlink("play.script", folder.file("link.script"));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--record", "missing/r.script"},
         kStatusFailure,
         "platform-lab: cannot write 'missing/r.script': No such file or directory\n"},
        {{"--trace", "dir"}, kStatusFailure, "platform-lab: cannot write 'dir': Is a directory\n"},
        {{"--record", "ok.script", "--trace", "missing/t.csv"},
         kStatusFailure,
         "platform-lab: cannot write 'missing/t.csv': No such file or directory\n"},
        {{"--record", "link.script", "--ghost", "play.script"},
         kStatusBadInput,
         "platform-lab: --record 'link.script' is the ghost script 'play.script'; an output "
         "never replaces an input\n"},
        {{"--trace", "./play.script", "play.script"},
         kStatusBadInput,
         "platform-lab: --trace './play.script' is the script 'play.script'; an output never "
         "replaces an input\n"},
        {{"--trace", "link.script", "--ghost", "play.script"},
         kStatusBadInput,
         "platform-lab: --trace 'link.script' is the ghost script 'play.script'; an output never "
         "replaces an input\n"},
        {{"--ghost", "missing.script"},
         kStatusFailure,
         "platform-lab: cannot open script 'missing.script': No such file or directory\n"},
        {{"--record", "same", "--trace", "./same"},
         kStatusBadInput,
         "platform-lab: --record 'same' and --trace './same' are the same file\n"},
        {{"missing.script"},
         kStatusFailure,
         "platform-lab: cannot open script 'missing.script': No such file or directory\n"},
        {{"--record", "missing/r\x1b[2J"},
         kStatusFailure,
         "platform-lab: cannot write 'missing/r\\x1b[2J': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runLab(c.args, folder.path);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(support::namesIn(folder.path),
                  (std::vector<std::string>{"dir", "link.script", "play.script"}));
        EXPECT_EQ(support::readFile(folder.file("play.script")), "5 R\n");
    }
}

// --record may name the script given, which is then the file saved to: the lab gets as far as
// looking for a display, with nothing written.
TEST(LabTool, TheRecordFileMayBeTheScript) {
    support::TempFolder folder;
    ASSERT_TRUE(support::writeFile(folder.file("play.script"), "5 R\n"));
    for (const char* record : {"play.script", "./play.script"}) {
        const ToolRun run = runLab({"--record", record, "play.script"}, folder.path);
        EXPECT_EQ(run.status, kStatusFailure) << record;
        EXPECT_NE(run.err.find("platform-lab: needs a display"), std::string::npos) << run.err;
        EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"play.script"});
    }
    // It is still refused as the trace, which would replace the script it plays.
    const ToolRun trace =
        runLab({"--record", "play.script", "--trace", "play.script", "play.script"}, folder.path);
    EXPECT_EQ(trace.status, kStatusBadInput);
}

// The lab's own name, and no hint at SDL's dummy driver, which would give a lab nobody sees.
TEST(LabTool, WithoutADisplayItSaysItNeedsOneAndWritesNothing) {
    support::TempFolder folder;
    const ToolRun run = runLab({"--record", "r.script", "--trace", "t.csv"}, folder.path);
    EXPECT_EQ(run.status, kStatusFailure);
    // SDL's Wayland backend may say something of its own first.
    const std::string message =
        "platform-lab: needs a display for its window, and none is reachable (is DISPLAY set?)\n";
    EXPECT_GE(run.err.size(), message.size());
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), message.size())), message);
    EXPECT_EQ(run.err.find("SDL_VIDEODRIVER"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// The stop signals are the lab's from its first moments: one that comes while the script is
// still being read (from a pipe nothing writes to) ends the lab with status 130 and a line that
// says so, not by the signal's default action.
TEST(LabTool, AStopSignalWhileTheScriptIsReadEndsTheLab) {
    support::TempFolder folder;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const support::SilentPipe pipe;
        ASSERT_GE(pipe.readEnd(), 0);
        support::Child lab;
        ASSERT_TRUE(lab.start({kLab, "--record", "r.script", "/dev/fd/3"}, {}, folder.path,
                              pipe.readEnd()));
        ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] {
            return !lab.running() || support::catchesSignal(lab.pid(), sig);
        }));
        ASSERT_TRUE(lab.running()) << lab.err();
        lab.signal(sig);
        const std::optional<int> status = lab.waitExit(kExitTimeout);
        ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
        EXPECT_EQ(WEXITSTATUS(*status), 130);
        EXPECT_EQ(lab.err(), "platform-lab: interrupted while reading script '/dev/fd/3'\n");
        EXPECT_TRUE(fs::is_empty(folder.path));
    }
}

// The usage line names every option the help lists but --help and --version.
TEST(LabTool, HelpListsTheControlKeysAndItsUsageLineEveryOption) {
    support::TempFolder folder;
    const ToolRun run = runLab({"--help"}, folder.path);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.out.rfind("Usage: platform-lab [--level FILE] [--record FILE] ", 0), 0u);
    const std::string usage = run.out.substr(0, run.out.find("\n\n"));
    EXPECT_NE(usage.find("[SCRIPT]"), std::string::npos) << usage;
    int options = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        const std::string option = line.substr(2, line.find_first_of(" ,", 2) - 2);
        if (option != "--help" && option != "--version") {
            ++options;
            EXPECT_NE(usage.find("[" + option), std::string::npos) << option << " in " << usage;
        }
    }
    EXPECT_GE(options, 6) << run.out;
    for (const char* key : {"P ", "Enter", "N ", "B ", "- ", "= ", "Home", "End", "R ", "W "}) {
        EXPECT_NE(run.out.find(std::string("\n  ") + key), std::string::npos) << key;
    }
    EXPECT_EQ(run.err, "");
}

}  // namespace
