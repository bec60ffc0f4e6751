#include "child.h"
#include "common/exit_status.h"
#include "common/goal.h"
#include "files.h"
#include "picture.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using support::shellQuoted;
using support::ToolRun;

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The statement of what was proven: standard error's last line, after the scripts found.
std::string statement(const std::string& err) {
    const std::vector<std::string> lines = support::lines(err);
    return lines.empty() ? std::string() : lines.back();
}

class SolveTool : public ::testing::Test {
  protected:
    support::TempFolder folder{"solve-test"};

    ToolRun run(const std::string& binary, const std::string& arguments) {
        return support::runShell(shellQuoted(binary) + " " + arguments + " < /dev/null" +
                                     support::capturedIn(folder.path),
                                 folder.path);
    }
    ToolRun solve(const std::string& arguments) { return run(SOLVE_BINARY, arguments); }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = folder.file(name);
        EXPECT_TRUE(support::writeFile(path, text));
        return path;
    }

    // The last CSV row of the script as platform-replay plays it.
    std::vector<std::string> lastRow(const std::string& script) {
        const ToolRun replay =
            run(REPLAY_BINARY, "--last " + shellQuoted(write("replayed", script)));
        EXPECT_EQ(replay.status, 0) << replay.err;
        const std::vector<std::string> rows = support::lines(replay.out);
        return rows.empty() ? std::vector<std::string>{} : support::fields(rows.back());
    }
};

// Falling from the spawn the player cannot sprint, and running right moves it 21 pixels in 16
// frames and 3 a frame after that (the model's tables): 30 pixels take 19 frames.
TEST_F(SolveTool, FindsTheFewestFramesAndProvesIt) {
    const ToolRun found = solve("--goal 'posX >= 130' --threads 2");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(startsWith(found.err, "found: 19 frames\n")) << found.err;
    EXPECT_TRUE(
        startsWith(statement(found.err), "optimal: 19 frames — no input reaches the goal in 18; "))
        << found.err;
    EXPECT_TRUE(found.out.find("\n19 R\ncheck posX >= 130\n") != std::string::npos) << found.out;
    const std::vector<std::string> row = lastRow(found.out);
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], "19");
    EXPECT_EQ(row[2], "130");

    const ToolRun file = solve("--goal 'posX >= 130' --level " LEVELS_DIR "/level-one.tmj");
    EXPECT_TRUE(startsWith(statement(file.err), "optimal: 19 frames — ")) << file.err;
    EXPECT_TRUE(startsWith(file.out, "# platform-solve --level " LEVELS_DIR "/level-one.tmj"))
        << file.out;

    const ToolRun none = solve("--goal 'posX >= 130' --max-frames 18");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(
        startsWith(statement(none.err), "no input reaches the goal within 18 frames (proven); "))
        << none.err;
    EXPECT_EQ(none.out, "");
}

// A run cut short says the script it found and how far the proof got, never `optimal`, and
// writes that script, which plays to the goal at exactly its frames.
TEST_F(SolveTool, ARunCutByMemoryGivesTheScriptFoundNeverOptimal) {
    const ToolRun cut = solve("--goal 'touch 6' --max-memory 8M --threads 2");
    EXPECT_EQ(cut.status, 3);
    EXPECT_TRUE(startsWith(cut.err, "found: ")) << cut.err;
    const std::string said = statement(cut.err);
    EXPECT_TRUE(startsWith(said, "gave up at frame ")) << cut.err;
    EXPECT_NE(said.find("no solution shorter than"), std::string::npos) << cut.err;
    EXPECT_EQ(cut.err.find("optimal"), std::string::npos);
    const std::size_t frames = said.find("; found one of ");
    ASSERT_NE(frames, std::string::npos) << cut.err;
    const int found = std::stoi(said.substr(frames + 15));
    EXPECT_NE(cut.out.find(" frames from the spawn, found; none shorter than "), std::string::npos)
        << cut.out;
    const std::vector<std::string> row = lastRow(cut.out);
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], std::to_string(found));
}

// SIGTERM (as Ctrl+C) ends the search within about a second, saying what it has proven; the
// script found, written to --out as soon as it was found, stays.
TEST_F(SolveTool, AStopSignalSaysHowFarTheProofGot) {
    const fs::path out = folder.file("found.script");
    support::Child solver;
    ASSERT_TRUE(
        solver.start({SOLVE_BINARY, "--goal", "touch 6", "--threads", "2", "--out", out.string()},
                     {}, folder.path));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(out));
    solver.signal(SIGTERM);
    const std::optional<int> status = solver.waitExit(support::Millis(20000));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << solver.err();
    const std::string said = statement(solver.err());
    EXPECT_TRUE(startsWith(said, "interrupted at frame ")) << solver.err();
    EXPECT_NE(said.find("no solution shorter than"), std::string::npos) << solver.err();
    EXPECT_NE(said.find("; found one of "), std::string::npos) << solver.err();
    EXPECT_EQ(solver.out(), "");
    const std::vector<std::string> row = lastRow(support::readFile(out));
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], std::to_string(std::stoi(said.substr(said.find("; found one of ") + 15))));
}

// A level as hostile as the reader allows: nearly a million blocks of 8 million pixels, all
// under the spawn, so that every frame resolves the player against each of them and --each
// has a goal for each. A chunk of a frame's states then takes seconds, one frame milliseconds.
std::string hostileLevel() {
    constexpr int kBlocks = 999999;  // the reader's bound is a million objects, the spawn one
    std::string objects;
    for (int i = 1; i <= kBlocks; ++i) {
        objects += "{\"type\":\"block\",\"id\":" + std::to_string(i) +
                   ",\"x\":0,\"y\":440,\"width\":4000,\"height\":2000},";
    }
    objects += "{\"type\":\"spawn\",\"id\":" + std::to_string(kBlocks + 1) +
               ",\"point\":true,\"x\":100,\"y\":300,\"width\":0,\"height\":0}";
    return "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":100,\"height\":12,"
           "\"tilewidth\":40,\"tileheight\":40,\"infinite\":false,\"layers\":[{\"type\":"
           "\"objectgroup\",\"id\":1,\"name\":\"blocks\",\"x\":0,\"y\":0,\"objects\":[" +
           objects + "]}]}";
}

// However long the frontier's chunks take, a stop is heard within the frame being played: the
// tool ends within a second and the writing of its table of a million rows on a busy machine,
// where a chunk of frames took 2.3 to 2.8 s to finish.
TEST_F(SolveTool, AStopIsHeardWithinAFrameOnAHostileLevel) {
#ifdef SOLVE_SANITIZED
    GTEST_SKIP() << "the sanitizers take many seconds to end a run of a million objects";
#endif
    const fs::path level = write("hostile.tmj", hostileLevel());
    support::Child solver;
    // Its table of a million rows goes to a file: through the test's pipe it takes a second.
    ASSERT_TRUE(
        solver.start({"/bin/sh", "-c", "exec \"$0\" \"$@\" > table", SOLVE_BINARY, "--level",
                      level.string(), "--each", "--max-frames", "40", "--threads", "4"},
                     {}, folder.path));
    // Reading the level takes about a second; the search is well under way after five.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_TRUE(solver.running()) << solver.err();
    const auto signalled = std::chrono::steady_clock::now();
    solver.signal(SIGINT);
    const std::optional<int> status = solver.waitExit(support::Millis(60000));
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << solver.err();
    EXPECT_TRUE(startsWith(statement(solver.err()), "interrupted at frame ")) << solver.err();
    EXPECT_LT(took, std::chrono::milliseconds(1500))
        << std::chrono::duration<double>(took).count() << " s after the signal";
}

TEST_F(SolveTool, StartsWhereAScriptEndsWithItsParameters) {
    const fs::path landed = write("landed.script", "set jumpSpeed 700\n60 -\n");
    const ToolRun found = solve("--goal 'posY <= 380' --from " + shellQuoted(landed.string()) +
                                " --out " + shellQuoted(folder.file("out.script").string()));
    EXPECT_EQ(found.status, 0) << found.err;
    // The higher jump rises 11 pixels in its first frame, the game's 8: two frames either way.
    EXPECT_TRUE(startsWith(statement(found.err), "optimal: 2 frames — ")) << found.err;
    const std::string script = support::readFile(folder.file("out.script"));
    EXPECT_TRUE(script.find("set jumpSpeed 700\n60 -\n# the solution from here on\n") !=
                std::string::npos)
        << script;
    const std::vector<std::string> row = lastRow(script);
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], "62");
    EXPECT_LE(std::stoi(row[3]), 380);

    // The fall from the spawn reaches the ground in frame 41 at twice the gravity (the model's
    // figure on the replay tool's page), wherever the player steers.
    const ToolRun gravity = solve("--goal 'posY >= 400' --set gravity=1600");
    EXPECT_TRUE(startsWith(statement(gravity.err), "optimal: 41 frames")) << gravity.err;
    EXPECT_TRUE(startsWith(gravity.out, "# platform-solve")) << gravity.out;
    EXPECT_TRUE(gravity.out.find("\nset gravity 1600\n") != std::string::npos) << gravity.out;
}

// The search starts where the whole --from script ends, and what it writes replays to the
// goal: a check line that stops the script is refused in the replay tool's words.
TEST_F(SolveTool, AFromScriptIsPlayedWholeOrRefused) {
    const fs::path out = folder.file("out.script");
    // A check that fails in the middle of the script, or after its last frame.
    for (const std::string script :
         {"10 R\ncheck posX >= 999\n20 L\n", "10 R\ncheck posX >= 999\n"}) {
        const fs::path failing = write("failing.script", script);
        const ToolRun refused =
            solve("--goal 'posX >= 130' --max-frames 60 --from " + shellQuoted(failing.string()) +
                  " --out " + shellQuoted(out.string()));
        EXPECT_EQ(refused.status, 2) << script << refused.err;
        const ToolRun replayed = run(REPLAY_BINARY, "--last " + shellQuoted(failing.string()));
        EXPECT_EQ(replayed.status, 1);
        const std::string words = failing.string() + ":2: check posX >= 999 failed at frame 10: ";
        ASSERT_TRUE(startsWith(replayed.err, "platform-replay: " + words)) << replayed.err;
        EXPECT_EQ(refused.err,
                  "platform-solve: " + replayed.err.substr(strlen("platform-replay: ")));
        EXPECT_FALSE(fs::exists(out)) << script;
    }

    // 43 frames from where the whole script ends (x 105, running left), where the check above
    // cut the script at frame 10.
    for (const std::string from : {"10 R\n20 L\n", "10 R\ncheck posX >= 100\n20 L\n"}) {
        const ToolRun found = solve("--goal 'posX >= 130' --max-frames 60 --from " +
                                    shellQuoted(write("from.script", from).string()) + " --out " +
                                    shellQuoted(out.string()));
        EXPECT_EQ(found.status, 0) << found.err;
        EXPECT_TRUE(startsWith(statement(found.err), "optimal: 43 frames — ")) << from << found.err;
        const std::vector<std::string> row = lastRow(support::readFile(out));
        ASSERT_EQ(row.size(), 12u) << from;
        EXPECT_EQ(row[0], "73") << from;
        EXPECT_GE(std::stoi(row[2]), 130) << from;
    }
}

TEST_F(SolveTool, EachObjectsFewestFramesOrItsProof) {
    const fs::path png = folder.file("each.png");
    const ToolRun each = solve("--each --max-frames 52 --png " + shellQuoted(png.string()));
    EXPECT_EQ(each.status, 1) << each.err;
    const std::vector<std::string> rows = support::lines(each.out);
    ASSERT_EQ(rows.size(), 7u) << each.out;
    EXPECT_EQ(rows[0], "object  kind      x     y     w     h  frames");
    // The fall reaches the pillars' tops in frame 51 and the ground in 59.
    EXPECT_EQ(rows[2], "     2  block      160   360    40    80  51");
    EXPECT_EQ(rows[3], "     3  block      240   360    40    80  51");
    EXPECT_EQ(rows[4], "     4  block        0   440   640    40  not within 52 frames (proven)");
    EXPECT_TRUE(startsWith(statement(each.err),
                           "each object: 2 reached, 4 not within 52 frames (proven); "))
        << each.err;
    // The picture: the frames above each object, 18 pixels up: the top row of the 5 of "51"
    // over the left pillar, the bar of "-" over the floating block.
    std::string error;
    const std::optional<support::Picture> picture = support::loadPng(png, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 1440);
    EXPECT_EQ(picture->at(163, 343), 0xFFFFFFFFu);
    EXPECT_EQ(picture->at(323, 262 + 6), 0xFFFFFFFFu);
    EXPECT_NE(picture->at(323, 263), 0xFFFFFFFFu);
}

TEST_F(SolveTool, BadInputIsRefusedWithStatus2) {
    const fs::path missing = folder.file("missing.script");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"", "platform-solve: a --goal is needed (see --help)\n"},
        {"--goal 'posX >'",
         "platform-solve: bad goal 'posX >': the number after 'posX' is "
         "missing at the end\n"},
        {"--goal 'touch 9'",
         "platform-solve: bad goal 'touch 9': touch needs an object number from 1 to 6, not "
         "'9'\n"},
        {"--goal 'frame > 3'",
         "platform-solve: a goal of the solver cannot compare frame: the search does not try "
         "again a state it has seen at an earlier frame\n"},
        {"--each --goal 'posX > 1'",
         "platform-solve: --each and --goal cannot be combined (see "
         "--help)\n"},
        {"--goal 'posX > 1' --png x.png",
         "platform-solve: --png draws --each's table, so it needs --each (see --help)\n"},
        {"--goal 'posX > 1' --max-memory 12Q",
         "platform-solve: --max-memory needs a size such as 512M or 4G, not '12Q' (see --help)\n"},
        {"--goal 'posX > 1' --max-frames 0",
         "platform-solve: --max-frames needs a whole number of frames from 1 to "
         "1000000000000000000, not '0' (see --help)\n"},
        {"--goal 'posX > 1' some.script",
         "platform-solve: platform-solve takes no script argument ('some.script'): start from "
         "one with --from (see --help)\n"},
        {"--goal 'posX > 1' --level " + shellQuoted(missing.string()),
         "platform-solve: " + missing.string() + ": No such file or directory\n"},
        {"--goal 'posX > 1' --from " +
             shellQuoted(write("touch.script", "1 -\ncheck touch 9\n").string()),
         "platform-solve: " + folder.file("touch.script").string() +
             ":2: check: touch needs an object number from 1 to 6, not '9'\n"},
        {"--goal 'posX > 1' --from " + shellQuoted(missing.string()),
         "platform-solve: cannot open script '" + missing.string() +
             "': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const ToolRun bad = solve(c.arguments);
        EXPECT_EQ(bad.status, 2) << c.arguments;
        EXPECT_EQ(bad.err, c.message) << c.arguments;
        EXPECT_EQ(bad.out, "") << c.arguments;
    }
}

// --help gives the goal grammar as the parser has it, and what the solver's statuses prove.
TEST_F(SolveTool, HelpHasTheGoalGrammar) {
    const ToolRun help = solve("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(kGoalGrammar), std::string::npos);
    EXPECT_NE(help.out.find(kExitStatusHelp), std::string::npos);
    EXPECT_NE(help.out.find("  130  stopped by SIGINT, SIGTERM or SIGHUP\n"), std::string::npos);
    EXPECT_NE(help.out.find("0 comes with its proof, and 1 is proven."), std::string::npos);
}

}  // namespace
