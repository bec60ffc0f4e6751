// The built platform-check from outside: its report and exit status, the finding files that
// platform-replay plays to the breaking frame, and what it refuses.

#include "child.h"
#include "files.h"
#include "process_info.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/world.h"
#include "common/csv.h"
#include "level_layout.h"
#include "planted.h"

namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds, two minutes, for each wait on a child process and for the polling
// before the stop signal. It only has to be longer than a slow machine needs, since a tool that
// ends sooner is not held up by it.
constexpr support::Millis kRunTimeout{120000};

// What a finished tool left behind. The status is the exit code, 0 to 255, or -1 when the tool did
// not start, did not end in time or was killed by a signal, so -1 cannot be mistaken for a real
// exit code.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Gives each test a temporary folder of its own and runs the built tools as child processes. Tests
// see only exit status, the two output streams and files, so the expected strings below must
// change together with the tools' wording.
class CheckTool : public ::testing::Test {
  protected:
    support::TempFolder folder{"check-tool"};

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test builds its paths on
    // an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder.path.empty()); }

    // Starts the binary with itself as argv[0], waits for it to end and collects its output. A
    // failed start is recorded with ADD_FAILURE because the ASSERT macros need a function that
    // returns void; the caller gets -1 and goes on.
    Outcome run(const char* binary, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        support::Child child;
        if (!child.start(argv, {}, folder.path)) {
            ADD_FAILURE() << binary << " did not start";
            return Outcome{-1, "", ""};
        }
        const std::optional<int> status = child.waitExit(kRunTimeout);
        // A child ended by a signal has a status too, but WIFEXITED is false for it, so an abort
        // or a crash becomes -1 and fails the callers' status checks.
        const bool exited = status.has_value() && WIFEXITED(*status);
        return Outcome{exited ? WEXITSTATUS(*status) : -1, child.out(), child.err()};
    }

    Outcome check(const std::vector<std::string>& arguments) {
        return run(CHECK_BINARY, arguments);
    }

    // Joins the names with a space after each one, so expected strings end in a space and an empty
    // folder gives an empty string. The comparisons also depend on the order in which namesIn
    // returns the names.
    std::string listing(const fs::path& dir) {
        std::string text;
        for (const std::string& name : support::namesIn(dir)) {
            text += name + " ";
        }
        return text;
    }
};

// The model's tunnel on level one: a gravity so high that the spawn fall passes the left
// ground strip in one frame.
TEST_F(CheckTool, ReportsAndWritesATunnelThatReplaysToItsFrame) {
    // The case is picked by its place in the table, so the check of its property stops the test if
    // the table is reordered, before the numbers of another fault are used.
    const PlantedCase& tunnel = kPlantedCases[0];
    ASSERT_STREQ(tunnel.property, "tunnel");
    const int kTunnelGravity = tunnel.gravity;
    const int kTunnelFrame = tunnel.frames;
    const SDL_Point kTunnelFrom = tunnel.from;
    const SDL_Point kTunnelTo = tunnel.to;
    const SDL_Rect ground = layout::kLeftGround;
    const fs::path out = folder.file("findings");
    const Outcome result =
        check({"--set", "gravity=" + std::to_string(kTunnelGravity), "--property", "tunnel",
               "--property", "inside", "--runs", "50", "--frames-per-run", "100", "--threads", "2",
               "--out", out.string()});
    // Status 1 says that the check ran and a property broke. The other tests expect 0 when all
    // hold, 2 for bad options or a bad level, 4 for files and memory, and 130 for a stop request.
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string from =
        "(" + std::to_string(kTunnelFrom.x) + ", " + std::to_string(kTunnelFrom.y) + ")";
    const std::string to =
        "(" + std::to_string(kTunnelTo.x) + ", " + std::to_string(kTunnelTo.y) + ")";
    const std::string what = "the player went from " + from + " to " + to + " through block " +
                             std::to_string(tunnel.block) + " (" + std::to_string(ground.x) + ", " +
                             std::to_string(ground.y) + ", " + std::to_string(ground.w) + ", " +
                             std::to_string(ground.h) + ")";
    // The properties are reported in the tool's own order, inside before tunnel, although the
    // command line names tunnel first. 50 runs of 100 frames make the 5,000 frames. The 50 failed
    // runs shrink to one finding, a single hold with no key, written as the frame count and a
    // dash. The last line counts properties, not runs.
    EXPECT_EQ(result.out,
              "inside: 50 runs, 5,000 frames, 0 failed\n"
              "tunnel: 50 runs, 5,000 frames, 50 failed\n"
              "  tunnel-1: " +
                  std::to_string(kTunnelFrame) + " frames (" + std::to_string(kTunnelFrame) +
                  " -): " + what + "\n" + "1 passed, 1 failed\n");
    // Only the broken property leaves files, a script and a picture for its one finding; inside
    // held and adds none.
    EXPECT_EQ(listing(out), "tunnel-1.script tunnel-1.svg ");
    const fs::path script = out / "tunnel-1.script";
    // The whole file is compared, comments included. The set line carries the gravity given with
    // --set, so the script replays without that option, and the hold line ends at the breaking
    // frame.
    EXPECT_EQ(support::readFile(script),
              "# platform-check: tunnel breaks at frame " + std::to_string(kTunnelFrame) +
                  ", the last, on level one\n# " + what +
                  "\n# found with --seed 1; platform-replay plays it to that frame,\n"
                  "# platform-lab with this script opens it paused there with the objects "
                  "outlined\n"
                  "set gravity " +
                  std::to_string(kTunnelGravity) + "\n" + std::to_string(kTunnelFrame) +
                  " -\nmark tunnel breaks at block " + std::to_string(tunnel.block) + "\n");

    const Outcome replay = run(REPLAY_BINARY, {"--last", script.string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    const std::vector<std::string> rows = support::lines(replay.out);
    // With --last the replay prints the CSV header and one row. Field 0 of that row is the frame
    // number, and fields 2 and 3 are the player's x and y.
    ASSERT_EQ(rows.size(), 2u) << replay.out;
    const std::vector<std::string> last = support::fields(rows[1]);
    EXPECT_EQ(last[0], std::to_string(kTunnelFrame));
    EXPECT_EQ(last[2] + "," + last[3],
              std::to_string(kTunnelTo.x) + "," + std::to_string(kTunnelTo.y));
}

// The model's thin strip resolved before the floor, drawn as a Tiled map: the check plays the
// level given, and the replay tool plays the finding on it to the breaking frame.
TEST_F(CheckTool, ChecksALevelFileAndNamesItInTheFinding) {
    const PlantedCase& strip = kPlantedCases[1];
    ASSERT_STREQ(strip.property, "inside");
    std::string objects;
    // The blocks are written in the table's order, which must stay as it is: the fault depends on
    // the strip being resolved before the floor, and with the two swapped the strip holds the
    // player up. The comma goes before each object but the first.
    for (const SDL_Rect& block : strip.blocks) {
        objects += std::string(objects.empty() ? "" : ",") +
                   "{\"type\":\"block\",\"x\":" + std::to_string(block.x) +
                   ",\"y\":" + std::to_string(block.y) + ",\"width\":" + std::to_string(block.w) +
                   ",\"height\":" + std::to_string(block.h) + "}";
    }
    // The spawn is appended with a leading comma, which is valid JSON only because at least one
    // block comes before it.
    objects += ",{\"type\":\"spawn\",\"point\":true,\"x\":" + std::to_string(strip.spawn.x) +
               ",\"y\":" + std::to_string(strip.spawn.y) + "}";
    const fs::path map = folder.file("strip.tmj");
    // 36 by 12 tiles of 40 pixels make a level of 1440 by 480 pixels, the same width that the
    // in-process tests give their planted levels.
    ASSERT_TRUE(support::writeFile(
        map,
        "{\"orientation\":\"orthogonal\",\"infinite\":false,\"width\":36,\"height\":12,"
        "\"tilewidth\":40,\"tileheight\":40,\"layers\":[{\"type\":\"objectgroup\","
        "\"name\":\"blocks\",\"objects\":[" +
            objects + "]}]}\n"));
    const fs::path out = folder.file("findings");
    const Outcome result = check(
        {"--level", map.string(), "--set", "gravity=" + std::to_string(strip.gravity), "--property",
         "inside", "--runs", "40", "--frames-per-run", "60", "--out", out.string()});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string at =
        "(" + std::to_string(strip.to.x) + ", " + std::to_string(strip.to.y) + ")";
    // Only the start of the finding's line is compared, up to the block's number. Blocks are
    // numbered from 1 in the map's order, so block 1 is the strip.
    EXPECT_NE(result.out.find("  inside-1: " + std::to_string(strip.frames) + " frames (" +
                              std::to_string(strip.frames) + " -): the player at " + at +
                              " is inside block 1"),
              std::string::npos)
        << result.out;
    // The heading names the level by its file name alone, while the replay command in the script
    // repeats the path as it was given to --level, so that the command finds the map.
    const std::string script = support::readFile(out / "inside-1.script");
    EXPECT_NE(script.find(", the last, on strip.tmj\n"), std::string::npos) << script;
    EXPECT_NE(script.find("platform-replay --level " + map.string() + " plays it"),
              std::string::npos)
        << script;

    // The level is passed again because the replay takes it from the command line, while the
    // gravity is not passed and has to come from the script.
    const Outcome replay =
        run(REPLAY_BINARY, {"--level", map.string(), "--last", (out / "inside-1.script").string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    const std::vector<std::string> rows = support::lines(replay.out);
    ASSERT_EQ(rows.size(), 2u) << replay.out;
    const std::vector<std::string> last = support::fields(rows[1]);
    EXPECT_EQ(last[0] + " " + last[2] + " " + last[3], std::to_string(strip.frames) + " " +
                                                           std::to_string(strip.to.x) + " " +
                                                           std::to_string(strip.to.y));
}

// Rewind with the exact state holds on every run: nothing to report, and the files an earlier
// check left for rewind are gone while other files stay.
TEST_F(CheckTool, AHoldingPropertyPassesAndClearsItsOldFindings) {
    // Three leftovers tell apart what may be deleted: a script of the property being checked, one
    // of a property that is not checked this time, and a file that is no finding at all. Only the
    // first may go.
    const fs::path out = folder.file("findings");
    ASSERT_TRUE(support::writeFile(out / "rewind-2.script", "1 -\n"));
    ASSERT_TRUE(support::writeFile(out / "tunnel-1.script", "1 -\n"));
    ASSERT_TRUE(support::writeFile(out / "notes.txt", "mine\n"));
    const Outcome result = check({"--property", "rewind", "--runs", "30", "--frames-per-run", "200",
                                  "--threads", "3", "--seed", "5", "--out", out.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> report = support::lines(result.out);
    ASSERT_EQ(report.size(), 2u) << result.out;
    // rfind with position 0 matches only at the start of the line. The number of frames between
    // the two checked pieces is left open.
    EXPECT_EQ(report[0].rfind("rewind: 30 runs, ", 0), 0u) << report[0];
    EXPECT_NE(report[0].find(" frames, 0 failed"), std::string::npos) << report[0];
    EXPECT_EQ(report[1], "1 passed, 0 failed");
    EXPECT_EQ(listing(out), "notes.txt tunnel-1.script ");
}

// A stop request ends a long check with status 130 and one line; nothing is reported, since
// the properties were not all checked, and the findings' folder it made is gone again.
TEST_F(CheckTool, AStopRequestEndsTheCheckWithNothingReported) {
    const fs::path out = folder.file("findings");
    support::Child child;
    // A billion runs cannot finish before the signal arrives, so the check is sure to be
    // interrupted in the middle of its work.
    ASSERT_TRUE(
        child.start({CHECK_BINARY, "--runs", "1000000000", "--threads", "2", "--out", out.string()},
                    {}, folder.path));
    // Both conditions are needed before the signal. Without a handler SIGTERM would kill the
    // process outright, and before the folder exists its absence at the end would prove nothing.
    ASSERT_TRUE(support::pollUntil(kRunTimeout, [&] {
        return support::catchesSignal(child.pid(), SIGTERM) && fs::exists(out);
    }));
    child.signal(SIGTERM);
    const std::optional<int> status = child.waitExit(kRunTimeout);
    // WIFEXITED separates a tool that caught the signal and left by itself from one that the
    // signal killed.
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status)) << support::describeStatus(status);
    EXPECT_EQ(WEXITSTATUS(*status), 130);
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(child.err(), "platform-check: interrupted; nothing reported or written\n");
    EXPECT_FALSE(fs::exists(out));
}

// --keep-scripts writes each run's random script as the check played it: platform-replay plays
// each to the frames the check's own world plays from the run's keys, with the check's --set.
TEST_F(CheckTool, KeptScriptsReplayToTheRunsFrames) {
    const fs::path kept = folder.file("scripts");
    // Must repeat the --runs, --frames-per-run and --seed values given below, since plannedRun
    // derives each run's keys from this plan; with other values the expected rows would belong to
    // other scripts.
    CheckPlan plan;
    plan.runs = 4;
    plan.frames = 120;
    plan.seed = 7;
    const Outcome result =
        check({"--runs", "4", "--frames-per-run", "120", "--seed", "7", "--set", "gravity=1000",
               "--threads", "2", "--keep-scripts", kept.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(listing(kept),
              "run-000001.script run-000002.script run-000003.script run-000004.script ");
    MotionParams motion;
    motion.gravity = 1000;
    const CheckLevel level = levelOneForCheck();
    // One world serves all four runs. The restart at the top of the loop puts it back to the
    // start, without which a run would go on from where the last one ended.
    World world(level, startingPlayer(motion));
    for (std::int64_t index = 0; index < plan.runs; ++index) {
        std::string expected = csvHeader();
        world.restart();
        std::int64_t frame = 0;
        for (const Hold& hold : plannedRun(plan, index).holds) {
            for (std::int64_t i = 0; i < hold.count; ++i) {
                world.step(hold.keys);
                char row[kCsvRowCapacity];
                // The frame number is raised before it is used, so rows count from 1 and the
                // counter ends at the number of frames played, 120. The result of formatRow bounds
                // how much of the buffer is appended.
                expected.append(
                    row, formatRow(frameRow(++frame, hold.keys, world.player, world.camera), row));
            }
        }
        // File names count from 1 with six digits, so index 0 is run-000001. The fixed five zeros
        // are right for up to nine runs; a larger plan needs real padding here.
        const std::string script =
            (kept / ("run-00000" + std::to_string(index + 1) + ".script")).string();
        // The script is the only argument, so the gravity of 1000 has to come out of the file
        // itself for the rows to match.
        const Outcome replayed = run(REPLAY_BINARY, {script});
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_EQ(frame, 120);
        // Compared inside EXPECT_TRUE, so a mismatch prints the script's path and not two whole
        // tables of 120 rows.
        EXPECT_TRUE(replayed.out == expected) << script;
    }

    // A folder that holds anything is refused before the first run, and left as it was.
    const Outcome refused = check({"--runs", "4", "--keep-scripts", kept.string()});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "platform-check: scripts folder '" + kept.string() +
                               "' is not empty; give a new or empty one\n");
}

// Under a limit on its address space (ulimit -v) the check either refuses up front a run too
// long for it, saying what it needs, or runs out of memory on a thread with one line; never an
// abort, and never a folder of findings left behind.
TEST_F(CheckTool, MemoryShortIsOneLineOrRefusedUpFront) {
#ifdef CHECK_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot start under a limit on address space";
#endif
    const fs::path out = folder.file("findings");
    // The limit is text because it is pasted into the shell command. ulimit -v counts in KiB, so
    // 2097152 is 2 GiB and 4194304 is 4 GiB.
    struct Case {
        const char* limitKiB;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // The first case passes the options check and fails while running, hence status 4; the second
    // is refused as a usage error with 2. Its figure is 100,000,000 frames times 60 bytes times 2
    // threads, 12,000,000,000 bytes or about 11.2 GiB, against a threshold of 2 GiB, half the
    // limit.
    const Case cases[] = {
        // 12^8 frames from the runs' states: more than 2 GiB of states, on the worker threads.
        {"2097152",
         {"--exhaustive", "8", "--threads", "4", "--out", out.string()},
         4,
         "platform-check: out of memory\n"},
        // 60 bytes a frame (a row of 40 and a state of 20) on each of the 2 threads.
        {"4194304",
         {"--runs", "2", "--frames-per-run", "100000000", "--out", out.string()},
         2,
         "platform-check: --frames-per-run 100000000 keeps about 11.2 GiB (60 bytes a frame on 2 "
         "threads), more than half the 4.0 GiB this process may use: give fewer frames, or "
         "fewer --threads (see --help)\n"},
    };
    for (const Case& c : cases) {
        // After the -c text, sh takes the next argument as $0 and the rest as $@, so paths need no
        // quoting. The limit holds only for this child, and exec replaces the shell, so the status
        // and messages are the check's own.
        std::vector<std::string> arguments{
            "-c", std::string("ulimit -v ") + c.limitKiB + " && exec \"$0\" \"$@\"", CHECK_BINARY};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome result = run("/bin/sh", arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[1] << result.err;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(out)) << c.arguments[1];
    }
}

TEST_F(CheckTool, RefusesBadOptionsBeforeAnyRun) {
    const fs::path out = folder.file("findings");
    // This file plays two parts: as --out it stands where a folder is needed, which gives 4, and
    // as --level it can be read but holds no map, which gives 2.
    ASSERT_TRUE(support::writeFile(folder.file("a-file"), "x\n"));
    // A null message means that the wording is not compared, only that the error is a single line.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    // 1025 threads and 9 exhaustive frames lie one past the upper limits, and the zeros one below
    // the lower ones. The exhaustive case also covers the form with an equals sign. The bad levels
    // come with a usable --out, so that the last check can tell whether its folder was made too
    // early.
    const Case cases[] = {
        {{"--runs", "0"},
         2,
         "platform-check: --runs needs a whole number of runs from 1 to 1000000000000000000, "
         "not '0' (see --help)\n"},
        {{"--threads", "1025"},
         2,
         "platform-check: --threads needs a whole number of threads "
         "from 1 to 1024, not '1025' (see --help)\n"},
        {{"--exhaustive=9"},
         2,
         "platform-check: --exhaustive needs a whole number of frames "
         "from 1 to 8, not '9' (see --help)\n"},
        {{"--frames", "60"}, 2, "platform-check: --frames is now --frames-per-run (see --help)\n"},
        {{"--frames-per-run", "0"},
         2,
         "platform-check: --frames-per-run needs a whole number of frames from 1 to 100000000, "
         "not '0' (see --help)\n"},
        {{"--out", "-"},
         2,
         "platform-check: --out makes a folder, and - (standard output) cannot be one "
         "(see --help)\n"},
        {{"--property", "sink"},
         2,
         "platform-check: no property 'sink'; the properties are "
         "inside, tunnel, ground, ceiling, rewind, bounds (see "
         "--help)\n"},
        {{"--property", "ground", "--property", "ground"},
         2,
         "platform-check: --property ground given twice (see --help)\n"},
        {{"--set", "gravity=heavy"}, 2, nullptr},
        {{"level.tmj"},
         2,
         "platform-check: unexpected argument 'level.tmj'; the check plays "
         "scripts of its own (see --help)\n"},
        {{"--out", folder.file("a-file").string()}, 4, nullptr},
        {{"--level", folder.file("a-file").string(), "--out", out.string()}, 2, nullptr},
        {{"--level", folder.file("no-such.tmj").string(), "--out", out.string()}, 4, nullptr},
        {{"--out", (folder.file("missing") / "findings").string()}, 4, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        const Outcome result = check(arguments);
        EXPECT_EQ(result.status, c.status) << arguments[0];
        EXPECT_EQ(result.out, "") << arguments[0];
        if (c.message != nullptr) {
            EXPECT_EQ(result.err, c.message);
        } else {
            EXPECT_EQ(support::lines(result.err).size(), 1u) << result.err;
        }
    }
    // The findings' folder is not made together with a parent that does not exist; such a path is
    // refused, and the parent stays absent.
    EXPECT_FALSE(fs::exists(folder.file("missing")));
    EXPECT_FALSE(fs::exists(out)) << "a bad level is refused before the findings' folder is made";
}

}  // namespace
