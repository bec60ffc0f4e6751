// Every tool's every input file given as a FIFO: its writer is waited for as the shell's < waits,
// and a stop signal during that wait ends the tool with status 130 and a line that says so.
#include "child.h"
#include "files.h"
#include "process_info.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr support::Millis kToolTimeout{10000};
constexpr support::Millis kSettle{150};  // for the tool to be waiting on the FIFO
constexpr int kStatusInterrupted = 130;
constexpr const char* kFifo = "fifo";  // stands for the FIFO's path among the arguments

struct Case {
    const char* binary;
    std::vector<std::string> arguments;
    const char* what;  // how the tool names the file in its message
};

// The tool's name, as it starts its messages.
std::string nameOf(const char* binary) {
    return fs::path(binary).filename().string();
}

}  // namespace

TEST(InputFifo, AStopSignalWhileWaitingForAFifosWriterEndsEveryTool) {
    const std::vector<Case> cases = {
        {REPLAY_BINARY, {kFifo}, "reading script"},
        {REPLAY_BINARY, {"--last", "--level", kFifo, "walk.script"}, "reading level"},
        {REPLAY_BINARY, {"--expect", kFifo, "walk.script"}, "opening"},
        {REPLAY_BINARY,
         {"--ghost", kFifo, "--png", "ghost.png", "walk.script"},
         "reading ghost script"},
        {SOLVE_BINARY, {"--goal", "posX >= 130", "--level", kFifo}, "reading level"},
        {SOLVE_BINARY, {"--goal", "posX >= 130", "--from", kFifo}, "reading script"},
        {CHECK_BINARY, {"--level", kFifo}, "reading level"},
        {LAB_BINARY, {"--level", kFifo}, "reading level"},
        {LAB_BINARY, {kFifo}, "reading script"},
    };
    support::TempFolder folder;
    ASSERT_TRUE(support::writeFile(folder.file("walk.script"), "10 R\n"));
    const fs::path fifo = folder.file(kFifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& c : cases) {
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
            std::vector<std::string> argv{c.binary};
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            SCOPED_TRACE(nameOf(c.binary) + " " + c.arguments[c.arguments.size() - 1] +
                         ", signal " + std::to_string(sig));
            support::Child tool;
            ASSERT_TRUE(tool.start(argv, {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
            ASSERT_TRUE(support::pollUntil(kToolTimeout, [&] {
                return !tool.running() || support::catchesSignal(tool.pid(), sig);
            }));
            std::this_thread::sleep_for(kSettle);
            ASSERT_TRUE(tool.running()) << tool.err();
            tool.signal(sig);
            const std::optional<int> status = tool.waitExit(kToolTimeout);
            ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
            EXPECT_EQ(WEXITSTATUS(*status), kStatusInterrupted);
            EXPECT_EQ(tool.err(), nameOf(c.binary) + ": interrupted while " + c.what + " '" +
                                      std::string(kFifo) + "'\n");
            EXPECT_EQ(tool.out(), "");
            EXPECT_TRUE(fs::is_fifo(fifo));
            EXPECT_FALSE(fs::exists(folder.file("ghost.png")));
        }
    }
}

// The wait ends when a writer comes, later than the tool started: the tool reads what it writes.
TEST(InputFifo, AFifoIsReadOnceItsWriterComes) {
    support::TempFolder folder;
    ASSERT_TRUE(support::writeFile(folder.file("walk.script"), "10 R\n"));
    const fs::path fifo = folder.file(kFifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string level = support::readFile(fs::path(LEVELS_DIR) / "ledge.tmj");
    support::Child fromFile;
    ASSERT_TRUE(fromFile.start(
        {REPLAY_BINARY, "--level", (fs::path(LEVELS_DIR) / "ledge.tmj").string(), "walk.script"},
        {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    ASSERT_TRUE(fromFile.waitExit(kToolTimeout));

    support::Child tool;
    ASSERT_TRUE(tool.start({REPLAY_BINARY, "--level", kFifo, "walk.script"},
                           {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    std::this_thread::sleep_for(kSettle);
    ASSERT_TRUE(tool.running()) << tool.err();
    ASSERT_TRUE(support::writeFile(fifo, level));
    const std::optional<int> status = tool.waitExit(kToolTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << support::describeStatus(status) << tool.err();
    EXPECT_EQ(tool.out(), fromFile.out());
    EXPECT_NE(tool.out().find("\n10,R,"), std::string::npos) << tool.out();
}
