#include "tool_fixture.h"

#include "child.h"
#include "picture.h"
#include "process_info.h"
#include "wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace replay_test;
namespace fs = std::filesystem;

constexpr support::Millis kInterruptTimeout{60000};  // milliseconds

TEST_F(ReplayTool, ReadsTheScriptFromStandardInput) {
    const std::string text = readFile(fs::path(kGoldenDir) / "standing-jump.script");
    const std::string expected = readFile(fs::path(kGoldenDir) / "standing-jump.csv");
    for (const char* arguments : {"", "-"}) {
        SCOPED_TRACE(std::string("arguments: '") + arguments + "'");
        const ToolRun result = run(arguments, text);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
    const ToolRun bad = run("", "60 -\n1 Q\n");
    EXPECT_EQ(bad.status, kStatusBadInput);
    EXPECT_EQ(bad.err,
              "platform-replay: standard input:2: unknown key 'Q' (keys are L, R, J, S, or - for "
              "none)\n");
    EXPECT_EQ(bad.out, "");
}

TEST_F(ReplayTool, AnEmptyScriptGivesTheHeaderOnly) {
    const ToolRun result = run(quote(script("# nothing to play\n\n")));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,"
              "powerTimer,cameraX\n");
}

namespace {

struct BadLine {
    const char* line;
    const char* message;
};

}  // namespace

// Each bad line comes after a good one and a comment, so the line number is 3.
TEST_F(ReplayTool, RejectsBadLinesBeforeAnyFrame) {
    const BadLine cases[] = {
        {"R", "missing count before the keys 'R'"},
        {"-", "missing count before the keys '-'"},
        {"12", "missing keys after the count"},
        {"0 R", "count must be at least 1"},
        {"000 R", "count must be at least 1"},
        {"-5 R", "negative count -5"},
        {"abc R", "count 'abc' is not a whole number"},
        {"1.5 R", "count '1.5' is not a whole number"},
        {"+3 R", "count '+3' is not a whole number"},
        {"x", "count 'x' is not a whole number"},
        {"100000001 R", "count 100000001 is more than 100000000"},
        {"99999999999999999999999 R", "count 99999999999999999999999 is more than 100000000"},
        {"5 RX", "unknown key 'X' (keys are L, R, J, S, or - for none)"},
        {"5 r", "unknown key 'r' (keys are L, R, J, S, or - for none)"},
        {"5 RR", "key 'R' given twice"},
        {"5 JSLJ", "key 'J' given twice"},
        {"5 -R", "'-' (no key) cannot be combined with keys"},
        {"5 R-", "'-' (no key) cannot be combined with keys"},
        {"5 --", "'-' (no key) given more than once"},
        {"5 R -", "unexpected '-' after the keys"},
        {"5 R S # two fields of keys", "unexpected 'S' after the keys"},
    };
    for (const BadLine& c : cases) {
        expectRefusedLine(c.line, c.message);
    }
}

// Each failure is one line on standard error and leaves no file behind, temporary or final.
TEST_F(ReplayTool, RefusesWhatItCannotDoWithoutLeavingFiles) {
    const std::string good = quote(script("5 R\n"));
    writeFile(work / "plain-file", "x");
    fs::create_directory(work / "a-directory");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--bogus " + good, "unknown option '--bogus' (see --help)"},
        {"-x " + good, "unknown option '-x' (see --help)"},
        {good + " --png", "--png needs a value (see --help)"},
        {"--png= " + good, "--png needs a value (see --help)"},
        {good + " " + good, "more than one script"},
        {quote(work / "missing.script"), "cannot open script"},
        {"--png " + quote(work / "no-such-dir" / "p.png") + " " + good, "cannot write"},
        {"--png " + quote(work / "a-directory") + " " + good, "cannot write"},
        {"--png " + quote(work / "plain-file" / "p.png") + " " + good, "cannot write"},
        {"--frames " + quote(work / "plain-file") + " " + good, "cannot write frames into"},
        {"--frames " + quote(work / "plain-file" / "frames") + " " + good, "cannot write"},
        {"--every 0 " + good,
         "--every needs a whole number of frames from 1 to 1000000000000000000, not '0'"},
        {"--every x " + good,
         "--every needs a whole number of frames from 1 to 1000000000000000000, not 'x'"},
        {"--every 1000000000000000001 " + good,
         "--every needs a whole number of frames from 1 to 1000000000000000000, not "
         "'1000000000000000001'"},
        {"--every 99999999999999999999 " + good, "--every needs a whole number of frames"},
        {"--threads 0 " + good,
         "--threads needs a whole number of threads from 1 to 1024, not '0'"},
        {"--threads 1025 " + good,
         "--threads needs a whole number of threads from 1 to 1024, not '1025'"},
        {"--threads 2 --threads 2 " + good, "--threads given twice"},
        {"--last=1 " + good, "--last takes no value"},
        {"--last --last " + good, "--last given twice"},
        {"--every 2 --last " + good, "--every and --last cannot be combined"},
        {"--expect " + good + " --last " + good, "--expect compares every frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
        const std::vector<std::string> errLines = lines(result.err);
        ASSERT_EQ(errLines.size(), 1u) << result.err;
        EXPECT_EQ(errLines[0].rfind("platform-replay: " + c.message, 0), 0u) << errLines[0];
        std::vector<std::string> entries = workEntries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"a-directory", "plain-file"}));
    }
}

TEST_F(ReplayTool, HelpDescribesTheUsageAndTheScript) {
    const ToolRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Usage: platform-replay [OPTION]... [SCRIPT]\n", 0), 0u);
    for (const char* part :
         {"--png FILE", "--frames DIR", "--every N", "--last", "--expect FILE", "L (left arrow)",
          "R (right arrow)", "J (space", "S (left shift", "100000000", "# starts a comment",
          "leading zeros are allowed", "each at most once"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
}

// An input without line ends (/dev/zero) is refused at its first line, which is longer than the
// bound, wherever it is read: a script, standard input, a ghost, a stored trace. A line of the
// bound itself is a line like any other, with either line end.
TEST_F(ReplayTool, EndlessInputsStopAtTheLineBound) {
    const std::string good = quote(script("5 R\n"));
    const std::string tooLong = ":1: the line is longer than 4096 bytes\n";
    struct Case {
        const char* what;
        std::string arguments;
        std::string redirections;
        std::string err;
    } const cases[] = {
        {"a script", "/dev/zero", "", "/dev/zero" + tooLong},
        {"standard input", "-", "< /dev/zero", "standard input" + tooLong},
        {"a ghost", "--png " + quote(work / "p.png") + " --ghost /dev/zero " + good, "",
         "/dev/zero" + tooLong},
        {"a stored trace", "--expect /dev/zero " + good, "",
         "'/dev/zero' is not a trace of platform-replay: line 1: the line is longer than 4096 "
         "bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun result = run(c.arguments, "", quote(kBinary), c.redirections);
        EXPECT_EQ(result.status, kStatusBadInput);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "platform-replay: " + c.err);
        EXPECT_TRUE(workEntries().empty());
    }
    expectRefusedLine("5 R" + std::string(4094, ' '), "the line is longer than 4096 bytes");
    for (const char* end : {"\n", "\r\n"}) {
        const ToolRun longest = run(quote(script("5 R" + std::string(4093, ' ') + end)));
        EXPECT_EQ(longest.status, 0) << longest.err;
        EXPECT_EQ(lines(longest.out).size(), 6u);
    }
}

// An endless script of good lines is read until memory runs out (here under a limit of 400 MB
// of address space): one line and status 1, not an abort.
TEST_F(ReplayTool, RunningOutOfMemoryIsOneLineAndStatus1) {
#ifdef REPLAY_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot start under a limit on address space";
#endif
    const fs::path fifo = capture / "endless";
    const ToolRun result = run("-", "",
                               "mkfifo " + quote(fifo) + " && { yes '1 R' > " + quote(fifo) +
                                   " & } && ulimit -v 400000 && exec " + quote(kBinary),
                               "< " + quote(fifo));
    EXPECT_EQ(result.status, kStatusFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "platform-replay: out of memory\n");
}

// Each option's text starts in one column, its own further lines too, however long the
// option's names are.
TEST_F(ReplayTool, HelpListsTheOptionsTextsInOneColumn) {
    const std::string help = run("--help").out;
    const std::string options = help.substr(0, help.find("\nScript grammar"));
    std::vector<std::size_t> columns;
    for (const std::string& line : lines(options)) {
        if (line.rfind("  -", 0) == 0) {
            columns.push_back(line.find_first_not_of(' ', line.find("  ", 2)));
        } else if (line.rfind("   ", 0) == 0) {
            columns.push_back(line.find_first_not_of(' '));
        }
    }
    ASSERT_GE(columns.size(), 8u) << options;
    for (const std::size_t column : columns) {
        EXPECT_EQ(column, columns.front()) << options;
    }
}

// The tool's page shows the golden power-up script as it is, comments included.
TEST_F(ReplayTool, ItsPageQuotesTheExample) {
    const std::string page = readFile(REPLAY_PAGE);
    const std::string example = readFile(fs::path(kGoldenDir) / "power-up.script");
    EXPECT_NE(page.find("```text\n" + example + "```\n"), std::string::npos);
}

// The picture is the whole level unscrolled; the path's line passes through every frame's
// top-left corner as the CSV gives it.
TEST_F(ReplayTool, PngShowsTheLevelAndThePath) {
    const fs::path png = work / "path.png";
    const fs::path scriptPath = fs::path(kGoldenDir) / "power-up.script";
    const ToolRun result = run("--png " + quote(png) + " " + quote(scriptPath));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(workEntries(), (std::vector<std::string>{"path.png"}));
    std::string error;
    const std::optional<support::Picture> picture = support::loadPng(png, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, kLevelWidth);
    ASSERT_EQ(picture->height, kLevelHeight);
    const std::vector<Frame> frames = parseCsv(result.out);
    ASSERT_EQ(frames.size(), 211u);
    for (const Frame& f : frames) {
        EXPECT_EQ(picture->at(f.posX, f.posY), kPathColour) << "frame " << f.frame;
    }
    // Far from the path: the sky, both ground strips, the gap between them, the right end.
    EXPECT_EQ(picture->at(1000, 100), kBackground);
    EXPECT_EQ(picture->at(20, 460), kBlockColour);
    EXPECT_EQ(picture->at(1430, 470), kBlockColour);
    EXPECT_EQ(picture->at(700, 460), kBackground);
}

TEST_F(ReplayTool, PngOfAFallShowsItsLineAndOutlines) {
    const fs::path png = work / "fall.png";
    const ToolRun result =
        run("--png " + quote(png) + " " + quote(fs::path(kGoldenDir) / "first-landing.script"));
    ASSERT_EQ(result.status, 0) << result.err;
    std::string error;
    const std::optional<support::Picture> picture = support::loadPng(png, &error);
    ASSERT_TRUE(picture) << error;
    // A straight fall from (100, 100) to (100, 400): one unbroken vertical line.
    for (int y = 100; y <= 400; ++y) {
        EXPECT_EQ(picture->at(100, y), kPathColour) << "y " << y;
    }
    EXPECT_NE(picture->at(100, 99), kPathColour);
    EXPECT_NE(picture->at(100, 401), kPathColour);
    // The first and the last frame are outlined; the far corners lie off the line.
    EXPECT_EQ(picture->at(100 + kPlayerSize - 1, 100 + kPlayerSize - 1), kOutlineColour);
    EXPECT_EQ(picture->at(100 + kPlayerSize - 1, 400 + kPlayerSize - 1), kOutlineColour);
    // The blocks and the power-up are drawn as the game draws them, unscrolled.
    EXPECT_EQ(picture->at(530, 330), kPowerupColour);
    EXPECT_EQ(picture->at(360, 320), kBlockColour);
    EXPECT_EQ(picture->at(170, 400), kBlockColour);
    EXPECT_EQ(picture->at(250, 400), kBlockColour);
    EXPECT_EQ(picture->at(810, 445), kBlockColour);
    EXPECT_EQ(picture->at(1000, 100), kBackground);
}

TEST_F(ReplayTool, FramesAreSavedAsTheGameDrawsThem) {
    const fs::path dir = work / "frames";
    const ToolRun result = run("--frames " + quote(dir) + " " + quote(script("3 -\n")));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> entries = workEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"frames", "frames/frame-000001.png",
                                        "frames/frame-000002.png", "frames/frame-000003.png"}));
    std::string error;
    const std::optional<support::Picture> first =
        support::loadPng(dir / "frame-000001.png", &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 480);
    EXPECT_EQ(first->at(170, 400), kBlockColour);
    EXPECT_EQ(first->at(600, 100), kBackground);
    // The sprite of the first frame is drawn at the spawn point.
    int spritePixels = 0;
    for (int y = 100; y < 100 + kPlayerSize; ++y) {
        for (int x = 100; x < 100 + kPlayerSize; ++x) {
            spritePixels += first->at(x, y) != kBackground ? 1 : 0;
        }
    }
    EXPECT_GT(spritePixels, 0);
}

// The frames are encoded on the threads beside the one that draws them: on one of them or on
// eight, each file holds the picture the drawing thread alone saves, pixel for pixel.
TEST_F(ReplayTool, FramesAreTheSamePicturesOnAnyNumberOfThreads) {
    const fs::path scriptPath = fs::path(kGoldenDir) / "power-up.script";
    constexpr int kFrames = 211;
    for (const char* threads : {"1", "2", "9"}) {
        const fs::path dir = work / (std::string("frames-") + threads);
        const ToolRun result = run("--threads " + std::string(threads) + " --frames " + quote(dir) +
                                   " " + quote(scriptPath));
        ASSERT_EQ(result.status, 0) << result.err;
    }
    for (int frame = 1; frame <= kFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        SCOPED_TRACE(name);
        std::string error;
        const std::optional<support::Picture> alone =
            support::loadPng(work / "frames-1" / name, &error);
        ASSERT_TRUE(alone) << error;
        for (const char* threads : {"2", "9"}) {
            const std::optional<support::Picture> threaded =
                support::loadPng(work / (std::string("frames-") + threads) / name, &error);
            ASSERT_TRUE(threaded) << error;
            EXPECT_TRUE(threaded->pixels == alone->pixels) << "--threads " << threads;
        }
    }
    EXPECT_FALSE(fs::exists(work / "frames-9" / "frame-000212.png"));
}

// The sheet is found beside the tool when the working directory has none; without either, the
// missing sheet is reported on standard error and the CSV stays as it is.
TEST_F(ReplayTool, FindsTheSheetBesideItselfAndKeepsItsReportOffTheCsv) {
    const fs::path scriptPath = fs::path(kGoldenDir) / "first-landing.script";
    const std::string expected = readFile(fs::path(kGoldenDir) / "first-landing.csv");
    const std::string elsewhere = "cd " + quote(work) + " && ";

    const ToolRun beside = run("--frames " + quote(work / "frames") + " " + quote(scriptPath), "",
                               elsewhere + quote(kBinary));
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.err, "");
    EXPECT_EQ(beside.out, expected);
    std::string error;
    const std::optional<support::Picture> first =
        support::loadPng(work / "frames" / "frame-000001.png", &error);
    ASSERT_TRUE(first) << error;
    int spritePixels = 0;
    for (int y = 100; y < 100 + kPlayerSize; ++y) {
        for (int x = 100; x < 100 + kPlayerSize; ++x) {
            spritePixels += first->at(x, y) != kBackground ? 1 : 0;
        }
    }
    EXPECT_GT(spritePixels, 0);

    const fs::path alone = capture / "platform-replay";
    fs::copy_file(kBinary, alone);
    fs::permissions(alone, fs::perms::owner_all);
    const ToolRun missing = run("--png " + quote(work / "p.png") + " " + quote(scriptPath), "",
                                elsewhere + quote(alone));
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(missing.err, "Couldn't load textures/player.png\n");
    EXPECT_EQ(missing.out, expected);
}

// The CSV streams: its first rows arrive while a run of 100,000,000 frames has just begun.
// When the reader goes away, the tool stops with one line and removes its unfinished picture.
TEST_F(ReplayTool, StreamsAndCleansUpWhenTheReaderLeaves) {
    const fs::path png = work / "long.png";
    const std::string command = quote(kBinary) + " --png " + quote(png) + " " +
                                quote(script("100000000 R\n")) + " 2> " + quote(capture / "stderr");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(std::string(line).rfind("1,R,100,100,", 0), 0u) << line;
    const int raw = pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, kStatusFailure);
    EXPECT_EQ(readFile(capture / "stderr"),
              "platform-replay: cannot write standard output: Broken pipe\n");
    EXPECT_TRUE(workEntries().empty());
}

namespace {

// Starts the tool on `arguments` with its output in `out` and `err` and SIGINT at its default
// (a shell may start background jobs with it ignored; the tool must see it here); sends SIGINT
// once `ready` holds and the tool has caught the signal, `delay` later; returns the raw status.
template <typename Ready>
std::optional<int> interruptRun(std::vector<std::string> arguments, const fs::path& out,
                                const fs::path& err, support::Millis delay, Ready&& ready) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    arguments.insert(arguments.begin(), kBinary);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kBinary, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the tool";
        return std::nullopt;
    }

    // A tool left running by a failed check would go on through its frames.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pid};
    if (!support::pollUntil(kInterruptTimeout,
                            [&] { return support::catchesSignal(pid, SIGINT) && ready(); })) {
        ADD_FAILURE() << "the tool never got going";
        return std::nullopt;
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGINT);
    int raw = 0;
    if (!support::pollUntil(kInterruptTimeout,
                            [&] { return waitpid(pid, &raw, WNOHANG) == pid; })) {
        ADD_FAILURE() << "the tool did not end after SIGINT";
        return std::nullopt;
    }
    reaper.pid = 0;
    return raw;
}

// The number in the tool's "interrupted after frame N" line, or -1.
long long interruptedFrame(const std::string& err) {
    const std::string prefix = "platform-replay: interrupted after frame ";
    if (err.rfind(prefix, 0) != 0 || err.back() != '\n') {
        return -1;
    }
    return std::stoll(err.substr(prefix.size()));
}

}  // namespace

// A quit request (SIGINT) ends the run after the frame in which it is polled: the CSV ends with
// that frame, and neither the unfinished picture nor any frame is left behind.
TEST_F(ReplayTool, InterruptStopsAfterTheCurrentFrame) {
    const fs::path out = capture / "stdout";
    const fs::path err = capture / "stderr";
    // Once rows arrive, the frames are running.
    const std::optional<int> raw =
        interruptRun({"--png", (work / "long.png").string(), "--frames", (work / "frames").string(),
                      script("100000000 R\n").string()},
                     out, err, support::Millis(0), [&] { return fs::file_size(out) > 0; });
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(WIFEXITED(*raw));
    EXPECT_EQ(WEXITSTATUS(*raw), kStatusInterrupted);

    const std::vector<Frame> frames = parseCsv(readFile(out));
    ASSERT_FALSE(frames.empty());
    const long long last = frames.back().frame;
    EXPECT_EQ(last, static_cast<long long>(frames.size()));
    EXPECT_EQ(readFile(err),
              "platform-replay: interrupted after frame " + std::to_string(last) + "\n");
    EXPECT_TRUE(workEntries().empty());
}

// Ctrl+C at any moment of a long headless run, which drains SDL's events only now and then,
// still stops it after the current frame: every row up to that frame and no other, the last
// one that frame's own, status 130, and no picture.
TEST_F(ReplayTool, InterruptAtRandomMomentsStopsAfterTheCurrentFrame) {
    const fs::path out = capture / "stdout";
    const fs::path err = capture / "stderr";
    const std::string long_ = script("100000000 RJ\n").string();
    const std::string png = (work / "long.png").string();
    const std::vector<std::vector<std::string>> runs = {
        {long_}, {"--last", long_}, {"--every", "1000", long_}, {"--png", png, long_}};
    std::mt19937 random(19);
    std::uniform_int_distribution<int> delay(0, 150);  // milliseconds
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<std::string>& arguments : runs) {
            const support::Millis wait(delay(random));
            SCOPED_TRACE(arguments.front() + " after " + std::to_string(wait.count()) + " ms");
            const std::optional<int> raw =
                interruptRun(arguments, out, err, wait, [] { return true; });
            ASSERT_TRUE(raw.has_value());
            ASSERT_TRUE(WIFEXITED(*raw)) << support::describeStatus(*raw);
            EXPECT_EQ(WEXITSTATUS(*raw), kStatusInterrupted);
            const std::string err_ = readFile(err);
            const long long last = interruptedFrame(err_);
            ASSERT_GT(last, 0) << err_;

            const std::string csv = readFile(out);
            ASSERT_FALSE(csv.empty());
            ASSERT_EQ(csv.back(), '\n');
            const std::size_t lastRow = csv.rfind('\n', csv.size() - 2) + 1;
            const long long rows = std::count(csv.begin(), csv.end(), '\n') - 1;
            if (arguments.front() == "--last") {
                EXPECT_EQ(rows, 1);
            } else if (arguments.front() == "--every") {
                // Frame 1, every 1000th frame, and the frame it stopped after.
                EXPECT_EQ(rows, 1 + last / 1000 + (last % 1000 != 0 && last != 1 ? 1 : 0));
            } else {
                EXPECT_EQ(rows, last);
            }
            // The last row is that frame's, as a run of exactly that many frames ends.
            const ToolRun upTo = run("--last", std::to_string(last) + " RJ\n");
            EXPECT_EQ(csv.substr(lastRow), upTo.out.substr(upTo.out.find('\n') + 1));
            EXPECT_TRUE(workEntries().empty());
        }
    }
}

// The stop signals are the tool's from its first moments: one that comes while the script is
// still being read (from a pipe nothing writes to) ends the tool with status 130 and a line
// that says so, not by the signal's default action.
TEST_F(ReplayTool, AStopSignalWhileTheScriptIsReadEndsTheTool) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const support::SilentPipe pipe;
        ASSERT_GE(pipe.readEnd(), 0);
        support::Child tool;
        ASSERT_TRUE(tool.start({kBinary, "/dev/fd/3"}, {}, work, pipe.readEnd()));
        ASSERT_TRUE(support::pollUntil(kInterruptTimeout, [&] {
            return !tool.running() || support::catchesSignal(tool.pid(), sig);
        }));
        ASSERT_TRUE(tool.running()) << tool.err();
        tool.signal(sig);
        const std::optional<int> status = tool.waitExit(kInterruptTimeout);
        ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
        EXPECT_EQ(WEXITSTATUS(*status), kStatusInterrupted);
        EXPECT_EQ(tool.err(), "platform-replay: interrupted while reading script '/dev/fd/3'\n");
        EXPECT_EQ(tool.out(), "");
    }
}
