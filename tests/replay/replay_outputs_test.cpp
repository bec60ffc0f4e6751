// The tool's outputs under hostile and unlucky conditions: full disks, devices and pipes, closed
// standard streams, outputs that name inputs, reused frame folders, and input unsafe to echo.

#include "tool_fixture.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace replay_test;

namespace {

constexpr const char* kFileTooLarge = "File too large";
// The shell's file size limit, in its blocks of 512 bytes: far less than one PNG frame. The tool
// is started with SIGXFSZ's default action, which would kill it: it ignores the signal itself.
constexpr const char* kTinyFileLimit = "ulimit -f 4; exec ";

std::vector<std::string> sortedEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.push_back(entry.path().lexically_relative(dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A write that fails part way (here the process's file size limit, as a full disk does) is one
// line naming the file and the system's reason, status 1, and no file left, whole or partial.
TEST_F(ReplayTool, APictureThatCannotBeWrittenIsAFailure) {
    const std::string powerUp = quote(fs::path(kGoldenDir) / "power-up.script");
    struct Case {
        std::string arguments;
        std::string file;
    };
    const Case cases[] = {
        {"--png " + quote(work / "path.png") + " " + powerUp, (work / "path.png").string()},
        {"--frames " + quote(work / "frames") + " " + powerUp,
         (work / "frames" / "frame-000001.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments, "", kTinyFileLimit + quote(kBinary), "> /dev/null");
        EXPECT_EQ(result.status, kStatusFailure);
        EXPECT_EQ(result.err,
                  "platform-replay: cannot write '" + c.file + "': " + kFileTooLarge + "\n");
        EXPECT_TRUE(workEntries().empty()) << workEntries().front();
    }
}

// A picture given a character device, a FIFO or a pipe (>(...), /dev/fd/63) writes into it in
// place: a null device and a full one made in the folder stay devices, the full one's failure
// is said, and the readers get the picture. A folder or a block device is refused before any
// frame, and so is /dev/stdout, which the CSV writes to already.
TEST_F(ReplayTool, APictureIntoADeviceOrAPipeIsWrittenInPlace) {
    const fs::path path = fs::path(kGoldenDir) / "first-landing.script";
    const std::string golden = readFile(fs::path(kGoldenDir) / "first-landing.csv");
    const fs::path null = support::characterDevice(work / "null", "/dev/null", 1, 3);
    const fs::path full = support::characterDevice(work / "full", "/dev/full", 1, 7);
    const ToolRun intoNull = run("--png " + quote(null) + " " + quote(path));
    EXPECT_EQ(intoNull.status, 0) << intoNull.err;
    EXPECT_EQ(intoNull.out, golden);
    EXPECT_TRUE(fs::is_character_file(null));
    const ToolRun intoFull = run("--png " + quote(full) + " " + quote(path));
    EXPECT_EQ(intoFull.status, kStatusFailure);
    EXPECT_EQ(intoFull.err,
              "platform-replay: cannot write '" + full.string() + "': No space left on device\n");
    EXPECT_TRUE(fs::is_character_file(full));

    const fs::path fifo = work / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path fromFifo = capture / "from-fifo.png";
    const ToolRun intoFifo =
        run("--png " + quote(fifo) + " " + quote(path), "",
            "sh -c " + quote("cat \"$1\" > \"$2\" & shift 2; \"$0\" \"$@\"; s=$?; wait; exit $s") +
                " " + quote(kBinary) + " " + quote(fifo) + " " + quote(fromFifo));
    EXPECT_EQ(intoFifo.status, 0) << intoFifo.err;
    EXPECT_EQ(readFile(fromFifo).substr(0, 4), "\x89PNG");
    EXPECT_TRUE(fs::is_fifo(fifo));
    const fs::path fromPipe = capture / "from-pipe.png";
    const ToolRun intoPipe =
        run(quote(path), "",
            "bash -c " + quote("\"$0\" --png >(cat > \"$1\") \"${@:2}\"; s=$?; wait $!; exit $s") +
                " " + quote(kBinary) + " " + quote(fromPipe));
    EXPECT_EQ(intoPipe.status, 0) << intoPipe.err;
    EXPECT_EQ(readFile(fromPipe).substr(0, 4), "\x89PNG");

    struct Refused {
        fs::path png;
        int status;
        std::string message;
    };
    std::vector<Refused> refused = {
        {work, kStatusFailure, "cannot write '" + work.string() + "': Is a directory"},
        {"/dev/stdout", kStatusBadInput,
         "standard output and --png '/dev/stdout' are the same file"}};
    const fs::path block = work / "block";
    if (mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 255)) == 0) {
        refused.push_back(
            {block, kStatusFailure, "cannot write '" + block.string() + "': it is a block device"});
    }
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.png.string());
        const ToolRun result = run("--png " + quote(c.png) + " " + quote(path));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "platform-replay: " + c.message + "\n");
    }
}

// Names as long as a file system allows: the temporary names are short whatever the final
// name's length, so the picture and the frames are written.
TEST_F(ReplayTool, TheLongestNamesAreWritten) {
    const std::string longest(255, 'n');
    const ToolRun result = run("--png " + quote(work / longest) + " --frames " +
                               quote(work / "frames" / longest) + " " + quote(script("3 R\n")));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(work / longest));
    EXPECT_TRUE(fs::is_regular_file(work / "frames" / longest / "frame-000003.png"));
    std::vector<std::string> entries = workEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries.size(), 6u);
}

// The CSV checks its writes as well: a full disk is one line and status 1, whichever thread
// writes the rows.
TEST_F(ReplayTool, ACsvThatCannotBeWrittenIsAFailure) {
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const ToolRun result =
            run(std::string("--threads ") + threads + " " + quote(script("100000 R\n")), "",
                quote(kBinary), "> /dev/full");
        EXPECT_EQ(result.status, kStatusFailure);
        EXPECT_EQ(result.err,
                  "platform-replay: cannot write standard output: No space left on device\n");
    }
}

// Standard output closed, the first file opened would take its place; standard input closed
// matters only when the script is to be read from it.
TEST_F(ReplayTool, ClosedStandardStreamsAreRefused) {
    const std::string good = quote(script("5 R\n"));
    const ToolRun noOut = run(good + " --png " + quote(work / "p.png"), "", quote(kBinary), ">&-");
    EXPECT_EQ(noOut.status, kStatusFailure);
    EXPECT_EQ(noOut.err, "platform-replay: standard output is closed\n");
    EXPECT_TRUE(workEntries().empty());

    const ToolRun noIn = run("", "", quote(kBinary), "<&-");
    EXPECT_EQ(noIn.status, kStatusFailure);
    EXPECT_EQ(noIn.err, "platform-replay: standard input is closed; give the script as a file\n");

    const ToolRun fileScript = run(good, "", quote(kBinary), "<&-");
    EXPECT_EQ(fileScript.status, 0) << fileScript.err;
    EXPECT_EQ(lines(fileScript.out).size(), 6u);
}

// Standard error closed, the run goes on with /dev/null in its place, so that no output takes
// its descriptor: the CSV and the picture are what they are with it open.
TEST_F(ReplayTool, AClosedStandardErrorIsHeldWithDevNull) {
    const fs::path path = fs::path(kGoldenDir) / "first-landing.script";
    const ToolRun result =
        run("--png " + quote(work / "p.png") + " " + quote(path), "", quote(kBinary), "2>&-");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, readFile(fs::path(kGoldenDir) / "first-landing.csv"));
    const ToolRun open = run("--png " + quote(work / "q.png") + " " + quote(path));
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(readFile(work / "p.png"), readFile(work / "q.png"));
}

// No output may name the script, the stored trace or the other output, by any path to it; the
// files stay as they were.
TEST_F(ReplayTool, RefusesAnOutputThatNamesAnInput) {
    const fs::path scriptPath = script("5 R\n");
    fs::create_symlink(scriptPath, work / "link.script");
    const fs::path trace = work / "trace.csv";
    writeFile(trace, readFile(fs::path(kGoldenDir) / "first-landing.csv"));
    const std::string sameByPath = (work / ".." / "script").string();
    struct Case {
        std::string arguments;
        std::string redirections;
        std::string message;
    };
    const Case cases[] = {
        {"--png " + quote(scriptPath) + " " + quote(scriptPath), "",
         "--png '" + scriptPath.string() + "' is the script '" + scriptPath.string() + "'"},
        {"--png " + quote(work / "link.script") + " " + quote(scriptPath), "", "is the script"},
        {"--png " + quote(sameByPath) + " " + quote(work / "link.script"), "", "is the script"},
        {"--png " + quote(scriptPath) + " -", "< " + quote(scriptPath),
         "is the script (standard input)"},
        {"--png " + quote(trace) + " --expect " + quote(trace) + " " + quote(scriptPath), "",
         "is the trace given to --expect"},
        {quote(scriptPath), ">> " + quote(scriptPath), "standard output is the script"},
        {"--png " + quote(trace) + " " + quote(scriptPath), ">> " + quote(trace),
         "are the same file"},
        {"--png " + quote(work / "out") + " --frames " + quote(work / "out") + " " +
             quote(scriptPath),
         "", "are the same file"},
        {"--frames " + quote(work / "dir") + " --png " + quote(work / "dir" / "p.png") + " " +
             quote(scriptPath),
         "", "one would be written inside the other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.redirections);
        if (c.message.find("inside") != std::string::npos) {
            fs::create_directory(work / "dir");
        }
        const ToolRun result = run(c.arguments, "", quote(kBinary), c.redirections);
        EXPECT_EQ(result.status, kStatusBadInput);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_EQ(readFile(scriptPath), "5 R\n");
        EXPECT_EQ(readFile(trace), readFile(fs::path(kGoldenDir) / "first-landing.csv"));
    }
}

// A folder that holds anything is refused; an empty one is filled; a missing path is made.
TEST_F(ReplayTool, FramesGoIntoANewOrEmptyFolder) {
    const std::string three = quote(script("3 -\n"));
    const fs::path used = work / "used";
    fs::create_directory(used);
    writeFile(used / "frame-000009.png", "from another run");
    const ToolRun refused = run("--frames " + quote(used) + " " + three);
    EXPECT_EQ(refused.status, kStatusFailure);
    EXPECT_EQ(refused.err, "platform-replay: frames folder '" + used.string() +
                               "' is not empty; give a new or empty one\n");
    EXPECT_EQ(sortedEntries(used), (std::vector<std::string>{"frame-000009.png"}));

    const fs::path empty = work / "empty";
    fs::create_directory(empty);
    const ToolRun filled = run("--frames " + quote(empty) + " " + three);
    EXPECT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(
        sortedEntries(empty),
        (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));

    const ToolRun nested = run("--frames " + quote(work / "nest" / "a" / "b") + " " + three);
    EXPECT_EQ(nested.status, 0) << nested.err;
    EXPECT_EQ(sortedEntries(work / "nest"),
              (std::vector<std::string>{"a", "a/b", "a/b/frame-000001.png", "a/b/frame-000002.png",
                                        "a/b/frame-000003.png"}));
}

// A run that does not finish leaves no frames folder and none of the parents it made.
TEST_F(ReplayTool, AFailedRunLeavesNoFrames) {
    const fs::path dir = work / "nest" / "frames";
    const ToolRun full = run("--frames " + quote(dir) + " " + quote(script("5 R\n")), "",
                             kTinyFileLimit + quote(kBinary), "> /dev/null");
    EXPECT_EQ(full.status, kStatusFailure);
    EXPECT_TRUE(workEntries().empty()) << workEntries().front();

    // The reader goes after the header: the frames are not complete, so this is a failure.
    const ToolRun gone =
        runIntoPipe("--frames " + quote(dir) + " " + quote(script("3000 R\n")), "head -c 1");
    EXPECT_EQ(gone.status, kStatusFailure);
    EXPECT_EQ(gone.err, "platform-replay: cannot write standard output: Broken pipe\n");
    EXPECT_TRUE(workEntries().empty()) << workEntries().front();
}

namespace {

struct EchoCase {
    const char* what;
    std::string line;
    std::string message;
};

}  // namespace

// What a message echoes is safe on a terminal and shows what is there: control bytes, bytes that
// are not UTF-8 and characters that show nothing are escapes, a NUL does not cut the message,
// and a long field is cut with an ellipsis.
TEST_F(ReplayTool, MessagesEchoTheInputSafely) {
    const std::string forty(40, 'x');
    const EchoCase cases[] = {
        {"NUL", std::string("5\0 R", 4), "count '5\\0' is not a whole number"},
        {"escape sequence", "\x1b[2J R", "count '\\x1b[2J' is not a whole number"},
        {"bell and DEL", "7 R\x07\x7f", "unknown key '\\x07' (keys are L, R, J, S, or - for none)"},
        {"invalid UTF-8", "\xff\xfe R", "count '\\xff\\xfe' is not a whole number"},
        {"C1 control",
         "\xc2\x9b"
         "2J R",
         "count '\\xc2\\x9b2J' is not a whole number"},
        {"valid UTF-8 kept", "5 R\xc3\xa9",
         "unknown key '\xc3\xa9' (keys are L, R, J, S, or - for none)"},
        {"backslash", "\\x1b R", "count '\\\\x1b' is not a whole number"},
        {"forty characters", forty + " R", "count '" + forty + "' is not a whole number"},
        {"a field of 4000 bytes", std::string(4000, 'y') + " R",
         "count '" + std::string(40, 'y') + "\u2026' is not a whole number"},
        {"a doubled byte-order mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "5 R",
         "count '\\xef\\xbb\\xbf5' is not a whole number"},
        {"a bidirectional override", "5 R\xe2\x80\xae",
         "unknown key '\\xe2\\x80\\xae' (keys are L, R, J, S, or - for none)"},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = script(c.line + "\n");
        const ToolRun result = run(quote(path));
        EXPECT_EQ(result.status, kStatusBadInput);
        EXPECT_EQ(result.err, "platform-replay: " + path.string() + ":1: " + c.message + "\n");
    }
}

// Messages that say what is wrong: a file of old Mac line ends, a folder given as the script.
TEST_F(ReplayTool, MessagesNameTheRealCause) {
    const fs::path mac = script("60 -\r1 RJS\r20 RS\r");
    const ToolRun old = run(quote(mac));
    EXPECT_EQ(old.status, kStatusBadInput);
    EXPECT_EQ(old.err, "platform-replay: " + mac.string() +
                           ":1: the file uses carriage returns without line feeds; save it with "
                           "LF line ends\n");

    const ToolRun folder = run(quote(work));
    EXPECT_EQ(folder.status, kStatusFailure);
    EXPECT_EQ(folder.err,
              "platform-replay: cannot read script '" + work.string() + "': Is a directory\n");
}

// A script saved with a byte-order mark reads as the same script without it; a mark anywhere
// else is still a bad byte.
TEST_F(ReplayTool, SkipsALeadingByteOrderMark) {
    const std::string text = readFile(fs::path(kGoldenDir) / "standing-jump.script");
    const ToolRun marked = run(quote(script("\xEF\xBB\xBF" + text)));
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, readFile(fs::path(kGoldenDir) / "standing-jump.csv"));
    const fs::path inside = script(
        "5 R\n\xEF\xBB\xBF"
        "5 R\n");
    const ToolRun late = run(quote(inside));
    EXPECT_EQ(late.status, kStatusBadInput);
    EXPECT_EQ(late.err, "platform-replay: " + inside.string() +
                            ":2: count '\\xef\\xbb\\xbf5' is not a whole number\n");
}

// On a file system of 256 KiB every output fails part way, and each failure is reported and
// cleaned up. Mounting needs root; elsewhere the test says why it does not run.
TEST_F(ReplayTool, TinyFileSystemStress) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a 256 KiB tmpfs needs root";
    }
    const fs::path tiny = capture / "tiny";
    fs::create_directory(tiny);
    if (mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    const std::string longRun = quote(script("3000 RS\n"));
    const ToolRun frames = run("--frames " + quote(tiny / "frames") + " " + longRun);
    // Then the disk is filled to the last block.
    {
        std::ofstream filler(tiny / "filler", std::ios::binary);
        filler << std::string(256 * 1024, 'f');  // fails part way, as it should
    }
    const ToolRun png =
        run("--png " + quote(tiny / "p.png") + " " + longRun, "", quote(kBinary), "> /dev/null");
    const ToolRun csv = run(longRun, "", quote(kBinary), "> " + quote(tiny / "out.csv"));
    const std::vector<std::string> left = sortedEntries(tiny);
    umount(tiny.c_str());

    EXPECT_EQ(frames.status, kStatusFailure);
    EXPECT_EQ(frames.err.rfind(
                  "platform-replay: cannot write '" + (tiny / "frames").string() + "/frame-", 0),
              0u)
        << frames.err;
    EXPECT_NE(frames.err.find(": No space left on device\n"), std::string::npos) << frames.err;
    EXPECT_EQ(lines(frames.err).size(), 1u);
    EXPECT_EQ(png.status, kStatusFailure);
    EXPECT_EQ(png.err, "platform-replay: cannot write '" + (tiny / "p.png").string() +
                           "': No space left on device\n");
    EXPECT_EQ(csv.status, kStatusFailure);
    EXPECT_EQ(csv.err, "platform-replay: cannot write standard output: No space left on device\n");
    // The shell made out.csv for the redirection; the tool left nothing.
    EXPECT_EQ(left, (std::vector<std::string>{"filler", "out.csv"}));
}
