// The CSV of long runs: headless and drawn runs agree, rows can be thinned out, a run can be
// compared with a stored trace, and a reader that stops early ends the run quietly.

#include "tool_fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

using namespace replay_test;

namespace {

constexpr unsigned kMixSeed = 14;  // chosen so that the run does all that is asked below
constexpr int kMixFrames = 100000;
constexpr int kLongMixFrames = 1000000;
constexpr int kDrawnMixFrames = 3000;  // each one saved as a picture

// Runs of random keys and lengths, biased to the right so that the player gets across the level.
std::string mixedScript(unsigned seed, int frames) {
    const char* const keys[] = {"R", "RS", "RJ", "RJS", "RS", "L", "LS", "LJ", "-", "J", "RJS"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(keys)) - 1);
    std::uniform_int_distribution<int> length(1, 90);
    std::string text;
    int total = 0;
    while (total < frames) {
        const int count = std::min(length(random), frames - total);
        text += std::to_string(count) + " " + keys[pick(random)] + "\n";
        total += count;
    }
    return text;
}

std::vector<std::string> rows(const std::string& csv) {
    std::vector<std::string> all = lines(csv);
    if (!all.empty()) {
        all.erase(all.begin());
    }
    return all;
}

}  // namespace

// The headless path, the picture's (headless too, drawn from the positions) and the drawn path
// (the saved frames ask for it) print the same bytes over a long mixed run that hits a pillar,
// takes the power-up and gets over the gap; the drawn one over its first frames.
TEST_F(ReplayTool, HeadlessPictureAndDrawnRunsPrintTheSameCsv) {
    const fs::path path = script(mixedScript(kMixSeed, kMixFrames));
    const ToolRun headless = run(quote(path));
    ASSERT_EQ(headless.status, 0) << headless.err;
    const ToolRun pictured = run("--png " + quote(work / "mix.png") + " " + quote(path));
    ASSERT_EQ(pictured.status, 0) << pictured.err;
    EXPECT_TRUE(headless.out == pictured.out) << "the traces differ";
    const fs::path start = capture / "start.script";
    writeFile(start, mixedScript(kMixSeed, kDrawnMixFrames));
    const ToolRun drawn = run("--frames " + quote(work / "mix") + " " + quote(start));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(drawn.out == run(quote(start)).out) << "the drawn trace differs";

    const std::vector<Frame> frames = parseCsv(headless.out);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kMixFrames));
    bool pillar = false;
    bool powerUp = false;
    bool overTheGap = false;
    for (const Frame& f : frames) {
        // Flush against a pillar's side (the pillars span x 160-200 and 240-280) on the ground.
        pillar = pillar || (f.onGround == 1 && f.posY == 400 &&
                            (f.posX == 120 || f.posX == 200 || f.posX == 280));
        powerUp = powerUp || f.powerTimer == 360;
        overTheGap = overTheGap || (f.onGround == 1 && f.posY == 400 && f.posX >= 800);
    }
    EXPECT_TRUE(pillar);
    EXPECT_TRUE(powerUp);
    EXPECT_TRUE(overTheGap);
}

// The rows of a long run are formatted by the playing thread alone or by up to eight others,
// handed over in blocks: the bytes are the same however many there are, and with the picture.
TEST_F(ReplayTool, AnyNumberOfFormattingThreadsPrintsTheSameCsv) {
    const fs::path path = script(mixedScript(kMixSeed, kLongMixFrames));
    const ToolRun alone = run("--threads 1 " + quote(path));
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_EQ(rows(alone.out).size(), static_cast<std::size_t>(kLongMixFrames));
    for (const char* threads : {"2", "3", "9"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const ToolRun threaded = run(std::string("--threads ") + threads + " " + quote(path));
        EXPECT_EQ(threaded.status, 0) << threaded.err;
        EXPECT_TRUE(threaded.out == alone.out) << "the traces differ";
    }
    const ToolRun pictured = run("--png " + quote(work / "long.png") + " " + quote(path));
    EXPECT_EQ(pictured.status, 0) << pictured.err;
    EXPECT_TRUE(pictured.out == alone.out) << "the picture's trace differs";
}

namespace {

// The tool's peak resident memory, in kilobytes, for a run into /dev/null; -1 if it failed.
long peakKilobytes(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), kBinary);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        execv(kBinary, argv.data());
        _exit(127);
    }
    int raw = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &raw, 0, &usage) != pid || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

}  // namespace

// The rows in flight are bounded: a run of millions of frames on eight formatting threads
// peaks at what a short one does, give or take the blocks (the CSV alone is 200 MB).
TEST_F(ReplayTool, ALongRunOnManyThreadsNeedsNoMoreMemoryThanAShortOne) {
    constexpr long kSlackKilobytes = 32 * 1024;
    const long shortRun = peakKilobytes({"--threads", "9", script("1000 RJ\n").string()});
    const long longRun = peakKilobytes({"--threads", "9", script("3000000 RJ\n").string()});
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    EXPECT_LT(longRun, shortRun + kSlackKilobytes);
}

// --every N keeps frame 1, every Nth frame and the last; --last only the last; both keep the
// header, and each row is the full trace's row.
TEST_F(ReplayTool, EveryAndLastSelectRows) {
    const fs::path path = fs::path(kGoldenDir) / "power-up.script";
    const std::vector<std::string> full = rows(readFile(fs::path(kGoldenDir) / "power-up.csv"));
    ASSERT_EQ(full.size(), 211u);
    struct Case {
        std::string options;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"--every 50", {1, 50, 100, 150, 200, 211}},
        {"--every=100", {1, 100, 200, 211}},
        {"--every 211", {1, 211}},
        {"--every 1000", {1, 211}},
        {"--every 1000000000000000000", {1, 211}},
        {"--every 0007",
         {1,   7,   14,  21,  28,  35,  42,  49,  56,  63,  70,  77,  84,  91,  98,  105,
          112, 119, 126, 133, 140, 147, 154, 161, 168, 175, 182, 189, 196, 203, 210, 211}},
        {"--last", {211}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun result = run(c.options + " " + quote(path));
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> expected;
        for (const int frame : c.frames) {
            expected.push_back(full[static_cast<std::size_t>(frame - 1)]);
        }
        EXPECT_EQ(lines(result.out).front(),
                  lines(readFile(fs::path(kGoldenDir) / "power-up.csv")).front());
        EXPECT_EQ(rows(result.out), expected);
    }
    const ToolRun every = run("--every 1 " + quote(path));
    EXPECT_EQ(every.out, readFile(fs::path(kGoldenDir) / "power-up.csv"));
    const ToolRun empty = run("--last " + quote(script("# nothing\n")));
    EXPECT_EQ(rows(empty.out), std::vector<std::string>{});
    EXPECT_EQ(lines(empty.out).size(), 1u);
}

namespace {

// The stored trace with one field of one frame replaced.
std::string withField(const std::string& csv, int frame, int column, const std::string& value) {
    std::vector<std::string> all = lines(csv);
    std::string& row = all[static_cast<std::size_t>(frame)];
    std::size_t start = 0;
    for (int i = 0; i < column; ++i) {
        start = row.find(',', start) + 1;
    }
    const std::size_t end = row.find(',', start);
    row.replace(start, (end == std::string::npos ? row.size() : end) - start, value);
    std::string text;
    for (const std::string& line : all) {
        text += line + "\n";
    }
    return text;
}

// The stored trace with the last field of one frame taken away.
std::string withoutLastField(const std::string& csv, int frame) {
    std::vector<std::string> all = lines(csv);
    std::string& row = all[static_cast<std::size_t>(frame)];
    row.erase(row.rfind(','));
    std::string text;
    for (const std::string& line : all) {
        text += line + "\n";
    }
    return text;
}

// The stored trace with CR LF line ends.
std::string withCrLf(const std::string& csv) {
    std::string text;
    for (const std::string& line : lines(csv)) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

// --expect: equal traces, the first difference in a float and in a flag column, a stored
// trace that is shorter or longer, and files that are not traces at all.
TEST_F(ReplayTool, ExpectComparesWithAStoredTrace) {
    const fs::path path = fs::path(kGoldenDir) / "first-landing.script";
    const std::string stored = readFile(fs::path(kGoldenDir) / "first-landing.csv");
    const std::string header = lines(stored).front() + "\n";
    const std::string frame58 = lines(stored)[58];
    std::string shorter = stored.substr(0, stored.find("51,-,"));
    struct Case {
        const char* what;
        std::string trace;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"equal", stored, 0, "60 frames match\n", ""},
        {"a float", withField(stored, 58, 5, "-742.399658"), 1,
         "frame 58, velY: expected -742.399658, actual -742.399597\n", ""},
        {"a flag", withField(stored, 59, 6, "0"), 1, "frame 59, onGround: expected 0, actual 1\n",
         ""},
        {"the keys", withField(stored, 3, 1, "R"), 1, "frame 3, keys: expected R, actual -\n", ""},
        {"shorter", shorter, 1, "frame 51: the stored trace ends after frame 50\n", ""},
        {"longer", stored + "61,-,100,400,0,0,1,0,0,0,0,0\n", 1,
         "frame 61: the run ends after frame 60, the stored trace goes on\n", ""},
        {"no header", stored.substr(header.size()), 2, "",
         "is not a trace of platform-replay: line 1: the header is not"},
        {"empty", "", 2, "", "line 1: the file is empty"},
        {"a missing field", withoutLastField(stored, 10), 2, "",
         "line 11: 11 fields where the trace has 12"},
        {"a missing frame",
         stored.substr(0, stored.find("5,-,")) + stored.substr(stored.find("6,-,")), 2, "",
         "line 6: frame '6' where frame 5 comes (a full trace has every frame)"},
        {"not a number", withField(stored, 7, 2, "1e2"), 2, "",
         "line 8: posX '1e2' is not a value the replay writes"},
        {"a float not as written", withField(stored, 7, 4, "0.0"), 2, "",
         "line 8: velX '0.0' is not a value the replay writes"},
        {"an escape", withField(stored, 7, 1, "\x1b[2J"), 2, "",
         "line 8: keys '\\x1b[2J' is not a value the replay writes"},
        {"-0 in a whole-number column", withField(stored, 7, 10, "-0"), 2, "",
         "line 8: powerTimer '-0' is not a value the replay writes"},
        {"a trailing blank line", stored + "\n", 2, "",
         "line 62: a blank line where frame 61 or the end of the trace comes"},
        {"a trailing NUL", stored + std::string(1, '\0'), 2, "",
         "line 62: 1 field where the trace has 12: '\\0'"},
        {"a last row without its line end", stored.substr(0, stored.size() - 1), 2, "",
         "line 61: the last line has no line end"},
        {"CR LF line ends", withCrLf(stored), 2, "",
         "line 1: the line ends in CR LF, and the replay ends its lines in LF alone"},
        {"a byte-order mark", "\xEF\xBB\xBF" + stored, 2, "",
         "line 1: the file starts with a byte-order mark, which the replay never writes"},
        {"a line over the bound", withField(stored, 7, 11, std::string(5000, '9')), 2, "",
         "line 8: the line is longer than 4096 bytes"},
        {"a header over the bound", std::string(100000, 'f') + stored, 2, "",
         "line 1: the line is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path trace = work / "trace.csv";
        writeFile(trace, c.trace);
        const ToolRun result = run("--expect " + quote(trace) + " " + quote(path));
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
            EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        }
    }
    const ToolRun missing = run("--expect " + quote(work / "none.csv") + " " + quote(path));
    EXPECT_EQ(missing.status, kStatusFailure);
    EXPECT_EQ(missing.err, "platform-replay: cannot open '" + (work / "none.csv").string() +
                               "': No such file or directory\n");
}

// A reader that stops early (`| head`) has what it asked for: no message and status 0, also
// under pipefail. With a picture still to be made, the run has failed and says so.
TEST_F(ReplayTool, AReaderThatStopsEarlyEndsTheRunQuietly) {
    const std::string longRun = quote(script("100000000 RS\n"));
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const ToolRun quiet =
            runIntoPipe(std::string("--threads ") + threads + " " + longRun, "head -n 3");
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.err, "");
        EXPECT_EQ(lines(quiet.out).size(), 3u);
    }

    const ToolRun picture =
        runIntoPipe("--png " + quote(work / "p.png") + " " + longRun, "head -n 3");
    EXPECT_EQ(picture.status, kStatusFailure);
    EXPECT_EQ(picture.err, "platform-replay: cannot write standard output: Broken pipe\n");
    EXPECT_TRUE(workEntries().empty());
}

// --expect's status is its verdict, whatever becomes of the printed line: written into a pipe
// whose reader has gone (a FIFO opened by the shell, its reader closed before the tool starts),
// or into a full device, where the failed write is said as well.
TEST_F(ReplayTool, ExpectsVerdictDoesNotDependOnStandardOutput) {
    const fs::path path = fs::path(kGoldenDir) / "first-landing.script";
    const std::string stored = readFile(fs::path(kGoldenDir) / "first-landing.csv");
    const fs::path same = work / "same.csv";
    const fs::path different = work / "different.csv";
    writeFile(same, stored);
    writeFile(different, withField(stored, 58, 5, "-742.399658"));
    const fs::path fifo = capture / "fifo";
    const std::string noReader = "mkfifo " + quote(fifo) + " && exec 4<>" + quote(fifo) + " 5>" +
                                 quote(fifo) + " 4<&- && " + quote(kBinary);
    const std::string fullError =
        "platform-replay: cannot write standard output: No space left on "
        "device\n";
    struct Case {
        const char* what;
        const fs::path& trace;
        std::string tool;
        std::string redirections;
        int status;
        std::string err;
    } const cases[] = {
        {"a match, no reader", same, noReader, ">&5", 0, ""},
        {"a difference, no reader", different, noReader, ">&5", kStatusNo, ""},
        {"a match, a full device", same, quote(kBinary), ">/dev/full", 0, fullError},
        {"a difference, a full device", different, quote(kBinary), ">/dev/full", kStatusNo,
         fullError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fifo);
        const ToolRun result =
            run("--expect " + quote(c.trace) + " " + quote(path), "", c.tool, c.redirections);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}
