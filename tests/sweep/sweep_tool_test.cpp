/*
 * Runs the built sweep program as a separate process and judges it from outside, by exit status,
 * output, table, findings and picture. The expected cells are not written down here: they come
 * from running the solver and the checker alone with the same parameters set, and their printed
 * words are translated into the table's. Most runs go through a shell with their output captured
 * in the test's own folder; the tests that need a signal or a terminal start the program through
 * other helpers. The tests on interrupted and failed writes also list that folder, so a file left
 * behind shows up.
 */
#include "child.h"
#include "files.h"
#include "picture.h"
#include "temp_folder.h"
#include "terminal_run.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using support::shellQuoted;
using support::ToolRun;

// The statement of what was proven: standard error's last line.
std::string statement(const std::string& err) {
    const std::vector<std::string> lines = support::lines(err);
    // Output without lines gives an empty statement, since back() on an empty vector is undefined.
    return lines.empty() ? std::string() : lines.back();
}

// The table's rows as fields, each by its column's name.
std::vector<std::map<std::string, std::string>> rowsOf(const std::string& csv) {
    const std::vector<std::string> lines = support::lines(csv);
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) {
        return rows;
    }
    const std::vector<std::string> header = support::fields(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = support::fields(lines[i]);
        EXPECT_EQ(fields.size(), header.size()) << lines[i];
        std::map<std::string, std::string> row;
        // Bounded by the shorter of the two, because a mismatch in the count above is reported
        // without stopping the loop.
        for (std::size_t c = 0; c < header.size() && c < fields.size(); ++c) {
            row[header[c]] = fields[c];
        }
        rows.push_back(row);
    }
    return rows;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class SweepTool : public ::testing::Test {
  protected:
    support::TempFolder folder{"sweep-test"};

    ToolRun run(const std::string& binary, const std::string& arguments,
                const std::string& before = "") {
        // The arguments enter the shell command as they are, so callers must quote goals with
        // spaces or '>' themselves; only the binary's path is quoted here. `before` lands ahead of
        // the binary in the same command line, which lets a caller set a limit the program
        // inherits. Standard input is /dev/null, so the program cannot wait for typing.
        return support::runShell(before + shellQuoted(binary) + " " + arguments + " < /dev/null" +
                                     support::capturedIn(folder.path),
                                 folder.path);
    }
    ToolRun sweep(const std::string& arguments, const std::string& before = "") {
        return run(SWEEP_BINARY, arguments, before);
    }
    // What platform-solve alone says of the goal with the parameters set: the frames and the
    // sweep's words for what it proved.
    std::pair<std::string, std::string> solved(const std::string& arguments) {
        const ToolRun alone = run(SOLVE_BINARY, arguments + " --threads 2 --max-memory 1G");
        const std::string said = statement(alone.err);
        const std::string optimal = "optimal: ";
        const std::string within = "no input reaches the goal within ";
        if (said.rfind(optimal, 0) == 0) {
            // stoi reads the digits and stops at the first other character, so "optimal: 57"
            // followed by more words gives "57".
            return {std::to_string(std::stoi(said.substr(optimal.size()))), "optimal"};
        }
        if (said.rfind(within, 0) == 0) {
            // No script means no frame count, so the first field stays empty, as in the table; the
            // limit is read back from the solver's words, not from the arguments.
            return {"", "none within " + std::to_string(std::stoi(said.substr(within.size()))) +
                            " (proven)"};
        }
        // Any other last line, such as one saying the solver gave up, fails the test here, because
        // callers compare only proven answers.
        ADD_FAILURE() << "platform-solve " << arguments << " said: " << alone.err;
        return {};
    }
};

// Each cell is what platform-solve gives run alone with that --set: the fewest frames, proven,
// or none within --max-frames.
TEST_F(SweepTool, EachCellIsWhatTheSolverGivesAlone) {
    const ToolRun swept = sweep(
        "--vary gravity=700..900:100 --vary topSpeed=150..200:50 --goal 'touch 2' "
        "--goal 'posX >= 130' --max-frames 40 --threads 4 --max-memory 2G");
    ASSERT_EQ(swept.status, 0) << swept.err;
    EXPECT_EQ(support::lines(swept.out)[0],
              "gravity,topSpeed,touch 2 frames,touch 2 proven,posX >= 130 frames,"
              "posX >= 130 proven");
    const auto rows = rowsOf(swept.out);
    ASSERT_EQ(rows.size(), 6u);
    // The first --vary changes slowest and the second fastest: both topSpeeds at gravity 700, then
    // both at 800, then both at 900.
    const char* const order[][2] = {{"700", "150"}, {"700", "200"}, {"800", "150"},
                                    {"800", "200"}, {"900", "150"}, {"900", "200"}};
    // Makes sure the 40 frame limit is tight enough that at least one cell has no script;
    // otherwise only the "optimal" wording would be compared.
    bool sawNone = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A copy, because operator[] on a map is not const and `rows` is. A column that is missing
        // reads as an empty string.
        auto row = rows[i];
        EXPECT_EQ(row["gravity"], order[i][0]);
        EXPECT_EQ(row["topSpeed"], order[i][1]);
        for (const std::string goal : {"touch 2", "posX >= 130"}) {
            SCOPED_TRACE(row["gravity"] + " " + row["topSpeed"] + " " + goal);
            const auto alone = solved("--goal " + shellQuoted(goal) +
                                      " --max-frames 40 --set gravity=" + row["gravity"] +
                                      " --set topSpeed=" + row["topSpeed"]);
            EXPECT_EQ(row[goal + " frames"], alone.first);
            EXPECT_EQ(row[goal + " proven"], alone.second);
            sawNone = sawNone || alone.first.empty();
        }
    }
    EXPECT_TRUE(sawNone) << "no cell without a script within 40 frames";
}

// --each is platform-solve --each at each value, and --check platform-check: the same
// properties fail, each with its first finding's file, which replays to the failure.
TEST_F(SweepTool, EachObjectAndTheCheckAreTheSolversAndTheCheckersAlone) {
    const std::string ledge = std::string(LEVELS_DIR) + "/ledge.tmj";
    const fs::path findings = folder.file("findings");
    const ToolRun swept = sweep("--level " + ledge +
                                " --vary gravity=800..900:100 --each --max-frames 50 --check "
                                "--findings " +
                                shellQuoted(findings.string()) + " --threads 4 --max-memory 2G");
    // Status 1 is what the sweep gives when a property fails, so the run must complete with at
    // least one finding for the files below to be tested.
    ASSERT_EQ(swept.status, 1) << swept.err;  // a property fails
    const auto rows = rowsOf(swept.out);
    ASSERT_EQ(rows.size(), 2u);
    for (auto row : rows) {
        SCOPED_TRACE(row["gravity"]);
        const std::string set = " --set gravity=" + row["gravity"];
        const ToolRun each =
            run(SOLVE_BINARY,
                "--level " + ledge + " --each --max-frames 50 --threads 2 --max-memory 1G" + set);
        const std::vector<std::string> lines = support::lines(each.out);
        // One line ahead of the five objects, so that object 1 is on lines[1] and object 5 on
        // lines[5].
        ASSERT_EQ(lines.size(), 6u) << each.out;
        for (std::size_t object = 1; object <= 5; ++object) {
            const std::string goal = "touch " + std::to_string(object);
            // The result is what follows the line's last double space: a line ending in "  34"
            // gives "34".
            const std::string said = lines[object].substr(lines[object].rfind("  ") + 2);
            if (said == "not within 50 frames (proven)") {
                EXPECT_EQ(row[goal + " frames"], "");
                EXPECT_EQ(row[goal + " proven"], "none within 50 (proven)");
            } else {
                EXPECT_EQ(row[goal + " frames"], said);
                EXPECT_EQ(row[goal + " proven"], "optimal");
            }
        }
        const ToolRun checked = run(CHECK_BINARY, "--level " + ledge + " --threads 2" + set);
        for (const std::string property :
             {"inside", "tunnel", "ground", "ceiling", "rewind", "bounds"}) {
            SCOPED_TRACE(property);
            // A property counts as failed when its name starts a line and an indented first
            // finding, such as "  inside-1: ", is listed as well.
            const bool failed = checked.out.find("\n" + property + ": ") != std::string::npos &&
                                checked.out.find("\n  " + property + "-1: ") != std::string::npos;
            // The same test for a property on the very first line of the output, which has no
            // newline before it for the search above to match.
            const bool failedFirst =
                checked.out.rfind(property + ": ", 0) == 0 &&
                checked.out.find("\n  " + property + "-1: ") != std::string::npos;
            // Findings lie in a folder for each value: at gravity 800 the first finding of inside
            // is gravity=800/inside-1.script.
            const std::string file =
                (findings / ("gravity=" + row["gravity"]) / (property + "-1.script")).string();
            // The || binds tighter than ?:, so either form of failure selects the file's path. The
            // next check wants the file there exactly when the property failed, so a passing one
            // must leave none.
            EXPECT_EQ(row[property], failed || failedFirst ? "failed: " + file : "passed");
            EXPECT_EQ(fs::exists(file), failed || failedFirst);
        }
    }
}

// With too little memory a cell states the script the quick search found and how far the proof
// got, as platform-solve does with the same memory; the sweep says it gave up.
TEST_F(SweepTool, ABoundedCellStatesTheBestFoundAndWhatIsProven) {
    // A range from 800 to 800 gives a single row. The solver below gets the same memory and thread
    // count, because where the search gives up depends on its limits.
    const ToolRun swept =
        sweep("--vary gravity=800..800:1 --goal 'touch 6' --max-memory 8M --threads 1");
    EXPECT_EQ(swept.status, 3) << swept.err;
    const auto rows = rowsOf(swept.out);
    ASSERT_EQ(rows.size(), 1u) << swept.out;
    auto row = rows[0];
    const ToolRun alone =
        run(SOLVE_BINARY, "--goal 'touch 6' --max-memory 8M --threads 1 --set gravity=800");
    ASSERT_EQ(alone.status, 3) << alone.err;
    const std::string said = statement(alone.err);
    const std::string at = "gave up at frame ";
    ASSERT_EQ(said.rfind(at, 0), 0u) << said;
    const int frame = std::stoi(said.substr(at.size()));
    const std::size_t found = said.find("; found one of ");
    ASSERT_NE(found, std::string::npos) << said;
    // The 15 is the length of "; found one of ", so the number read is the frames of the script
    // found.
    EXPECT_EQ(row["touch 6 frames"], std::to_string(std::stoi(said.substr(found + 15))));
    // Giving up at a frame proves only the frames before it: "gave up at frame 30" must appear in
    // the table as none within 29.
    EXPECT_EQ(row["touch 6 proven"],
              "gave up: none within " + std::to_string(frame - 1) + " (proven)");
}

// A stop mid-sweep writes nothing: the table that was there before stays, and no temporary
// file is left beside it; with no table before, there is none after.
TEST_F(SweepTool, AStopMidSweepLeavesTheOldTableOrNothing) {
    const fs::path table = folder.file("table.csv");
    ASSERT_TRUE(support::writeFile(table, "the old table\n"));
    // The order matters: the first pass must leave the old table in place, and the second removes
    // it to start from an empty folder.
    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "over an old table" : "no table before");
        if (!old) {
            fs::remove(table);
        }
        support::Child child;
        ASSERT_TRUE(child.start(
            {SWEEP_BINARY, "--vary", "gravity=600..1200:50", "--goal", "touch 6", "--goal",
             "posX >= 1400", "--threads", "2", "--max-memory", "1G", "--out", table.string()},
            {}, folder.path));
        // Time for the sweep to get under way. A SIGINT that came before the program handled it
        // would kill it by the signal, and the WIFEXITED check below would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        child.signal(SIGINT);
        const std::optional<int> status = child.waitExit(std::chrono::seconds(60));
        // The status is tested before it is read, since waitExit gives nothing when the minute
        // runs out.
        ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
        EXPECT_EQ(WEXITSTATUS(*status), 130);
        EXPECT_EQ(child.err(), "platform-sweep: interrupted; nothing written\n");
        EXPECT_EQ(child.out(), "");
        if (old) {
            EXPECT_EQ(support::readFile(table), "the old table\n");
            // The table must be the folder's only entry, so a temporary file left beside it fails
            // the test.
            EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"table.csv"});
        } else {
            EXPECT_TRUE(support::namesIn(folder.path).empty());
        }
    }
}

// A table that cannot be written (here no file may grow past 0 bytes) is reported, and the
// old one stays whole.
TEST_F(SweepTool, AFailedWriteLeavesTheOldTable) {
    const fs::path table = folder.file("table.csv");
    ASSERT_TRUE(support::writeFile(table, "the old table\n"));
    // The 60 values from 600 to 1190 make a table too long for the one block that ulimit -f 1
    // allows a file, while --max-frames 1 keeps each search short. With exec the sweep replaces
    // the shell, so the status checked is its own.
    const ToolRun swept =
        sweep("--vary gravity=600..1190:10 --goal 'touch 2' --max-frames 1 --out " +
                  shellQuoted(table.string()),
              "ulimit -f 1; exec ");
    EXPECT_EQ(swept.status, 4) << swept.err;
    EXPECT_EQ(swept.err.rfind("platform-sweep: cannot write '" + table.string() + "': ", 0), 0u)
        << swept.err;
    EXPECT_EQ(support::readFile(table), "the old table\n");
    // stdout and stderr are this run's captured output; another name would be a leftover of the
    // failed write.
    EXPECT_EQ(support::namesIn(folder.path),
              (std::vector<std::string>{"stderr", "stdout", "table.csv"}));
}

// On a terminal a line of progress is redrawn each second, over itself, with the values done,
// the one running and the time left, and cleared at the end.
TEST_F(SweepTool, ShowsProgressOnATerminal) {
    const std::string table = folder.file("table.csv").string();
    const support::TerminalRun run =
        support::runOnTerminal({SWEEP_BINARY, "--vary", "gravity=600..700:50", "--goal", "touch 2",
                                "--threads", "1", "--out", table});
    const std::string& shown = run.shown;
    EXPECT_EQ(run.status, 0) << shown;
    // Each redraw starts with a carriage return, which takes the cursor back to the line's start.
    // The later searches begin from this first one, but may match in different redraws.
    const std::size_t line = shown.find("\rplatform-sweep: ");
    ASSERT_NE(line, std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 3 done, now gravity=", line), std::string::npos) << shown;
    EXPECT_NE(shown.find(" (touch 2), about ", line), std::string::npos) << shown;
    // The escape ESC[K erases to the end of the line, so a shorter line leaves no tail of a longer
    // one.
    EXPECT_NE(shown.find(" left\x1b[K", line), std::string::npos) << shown;
    // The last four characters, carriage return and ESC[K, leave the line blank. Taking them
    // cannot run off the start, as the text found above is longer than four.
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    // The heading and one row each for 600, 650 and 700.
    EXPECT_EQ(support::lines(support::readFile(table)).size(), 4u);
}

// Bad command lines, each refused with status 2 before any search, the range in quotes.
TEST_F(SweepTool, RefusesBadRangesAndCommandLines) {
    struct Case {
        const char* arguments;
        const char* error;
    };
    // Each error is only the start of what is printed. Where it ends in a newline it fixes the
    // whole first line; "bad goal 'touch 99': " leaves the reason open.
    const Case cases[] = {
        {"--vary gravity=1200..600:50 --goal 'touch 2'",
         "--vary 'gravity=1200..600:50': the range is reversed: A is above B\n"},
        {"--vary gravity=600..1200:0 --goal 'touch 2'",
         "--vary 'gravity=600..1200:0': the step is zero\n"},
        {"--vary gravity= --goal 'touch 2'",
         "--vary 'gravity=': the range is empty: it needs A..B:STEP\n"},
        {"--vary topSpeed=-50..50:50 --goal 'touch 2'",
         "--vary 'topSpeed=-50..50:50': topSpeed value '-50' is out of range (0 to 1000000)\n"},
        {"--vary gravity=600..700:50 --vary gravity=800..900:50 --goal 'touch 2'",
         "gravity is varied twice\n"},
        {"--vary gravity=600..700:50 --set gravity=800 --goal 'touch 2'",
         "gravity is both varied and --set\n"},
        {"--vary gravity=600..700:50 --goal 'frame > 3'",
         "a goal of the solver cannot compare frame: the search does not try again a state it "
         "has seen at an earlier frame\n"},
        {"--vary gravity=600..700:50 --goal 'touch 99'", "bad goal 'touch 99': "},
        {"--goal 'touch 2'", "--vary is needed once or twice (see --help)\n"},
        {"--vary gravity=600..700:50", "a --goal, --each or --check is needed (see --help)\n"},
        {"--vary gravity=600..700:50 --goal 'touch 2' --findings f",
         "--findings writes --check's findings, so it needs --check (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun refused = sweep(c.arguments);
        EXPECT_EQ(refused.status, 2);
        // Without --out the table goes to standard output, so an empty one shows that no table was
        // printed.
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.rfind(std::string("platform-sweep: ") + c.error, 0), 0u)
            << refused.err;
    }
}

// The picture of a real sweep: 640 by 400, the first goal's point at the value with the most
// frames in the top-left corner of the chart, filled red.
TEST_F(SweepTool, DrawsTheSweepsPicture) {
    const fs::path png = folder.file("sweep.png");
    const ToolRun swept = sweep("--vary gravity=700..900:100 --goal 'touch 2' --threads 2 --png " +
                                shellQuoted(png.string()));
    ASSERT_EQ(swept.status, 0) << swept.err;
    const auto rows = rowsOf(swept.out);
    ASSERT_EQ(rows.size(), 3u);
    auto first = rows[0];
    auto last = rows[2];
    // The corner check below relies on this: the chart puts the most frames at its top, so 700
    // must need more than 900 for its point to be there.
    ASSERT_GT(std::stoi(first["touch 2 frames"]), std::stoi(last["touch 2 frames"]));
    std::string error;
    const auto picture = support::loadPng(png, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 400);
    // The chart lies within margins of 40 pixels, so x 40 is the first value, 700, and y 40 the
    // most frames. The colour is the first goal's red, and a proven point is filled, so its centre
    // has it too.
    EXPECT_EQ(picture->at(40, 40), support::argb(255, 64, 64));
}

}  // namespace
