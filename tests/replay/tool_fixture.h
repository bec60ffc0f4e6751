#pragma once

// The replay tool's binary driven from outside: its runs, its CSV and its pictures.

#include "files.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

constexpr const char* kBinary = REPLAY_BINARY;
constexpr const char* kGoldenDir = REPLAY_GOLDEN_DIR;
constexpr const char* kLevelsDir = REPLAY_LEVELS_DIR;
constexpr int kLevelWidth = 1440;   // pixels
constexpr int kLevelHeight = 480;   // pixels
constexpr int kPlayerSize = 40;     // pixels
constexpr int kStatusNo = 1;        // exit status of a difference or a failed check line
constexpr int kStatusFailure = 4;   // exit status of a failed read or write
constexpr int kStatusBadInput = 2;  // exit status of a bad script or bad options
constexpr int kStatusInterrupted = 130;
constexpr Uint32 kBackground = 0xFF000064;  // ARGB: the level's dark blue
constexpr Uint32 kBlockColour = 0xFF00FF00;
constexpr Uint32 kPowerupColour = 0xFFFFFF00;
constexpr Uint32 kPathColour = 0xFFFF0000;
constexpr Uint32 kOutlineColour = 0xFFFFFFFF;

namespace fs = std::filesystem;

namespace replay_test {

using support::ToolRun;

struct Frame {
    long long frame;
    std::string keys;
    int posX, posY;
    float velX, velY;
    int onGround, hitCeiling, sprinting, sprintJump, powerTimer, cameraX;
};

using support::readFile;

// Writes the file for a test; a failure fails the test.
inline void writeFile(const fs::path& path, const std::string& text) {
    EXPECT_TRUE(support::writeFile(path, text)) << path;
}

using support::lines;

// Rows after the header; frame n is element n - 1.
inline std::vector<Frame> parseCsv(const std::string& text) {
    std::vector<Frame> frames;
    const std::vector<std::string> all = lines(text);
    for (std::size_t i = 1; i < all.size(); ++i) {
        Frame f{};
        char keys[8] = {};
        const int fields =
            std::sscanf(all[i].c_str(), "%lld,%7[^,],%d,%d,%f,%f,%d,%d,%d,%d,%d,%d", &f.frame, keys,
                        &f.posX, &f.posY, &f.velX, &f.velY, &f.onGround, &f.hitCeiling,
                        &f.sprinting, &f.sprintJump, &f.powerTimer, &f.cameraX);
        EXPECT_EQ(fields, 12) << all[i];
        f.keys = keys;
        frames.push_back(f);
    }
    return frames;
}

// The text as one word for the shell, whatever it holds.
inline std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class ReplayTool : public ::testing::Test {
  protected:
    fs::path work;     // where the tool's outputs go
    fs::path capture;  // the tool's standard streams
    support::TempFolder folder{"replay-test"};

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        capture = folder.path;
        work = capture / "work";
        fs::create_directory(work);
    }

    // `tool` is the shell's command for the tool; by default the built binary. `redirections`
    // come after those of the captured streams, so they can replace them.
    ToolRun run(const std::string& arguments, const std::string& input = "",
                const std::string& tool = quote(kBinary), const std::string& redirections = "") {
        const fs::path in = capture / "stdin";
        writeFile(in, input);
        return support::runShell(tool + " " + arguments + " < " + quote(in) +
                                     support::capturedIn(capture) + " " + redirections,
                                 capture);
    }

    // Runs the tool with its output read by the shell command `reader`; the status is the
    // tool's, `out` what the reader wrote.
    ToolRun runIntoPipe(const std::string& arguments, const std::string& reader) {
        const std::string pipeline = quote(kBinary) + " " + arguments + " 2> " +
                                     quote(capture / "stderr") + " | " + reader + " > " +
                                     quote(capture / "stdout") + "; exit ${PIPESTATUS[0]}";
        return support::runShell("{ " + pipeline + "; } < /dev/null", capture);
    }

    fs::path script(const std::string& text) {
        const fs::path path = capture / "script";
        writeFile(path, text);
        return path;
    }

    // A bad line after a good one and a comment: reported as line 3, before any frame or file.
    void expectRefusedLine(const std::string& line, const std::string& message) {
        SCOPED_TRACE(line);
        const fs::path path = script("10 R\n# comment\n" + line + "\n20 L\n");
        const ToolRun result = run(quote(path) + " --png " + quote(work / "path.png"));
        EXPECT_EQ(result.status, kStatusBadInput);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "platform-replay: " + path.string() + ":3: " + message + "\n");
        EXPECT_TRUE(workEntries().empty());
    }

    std::vector<std::string> workEntries() {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(work)) {
            names.push_back(entry.path().lexically_relative(work).string());
        }
        return names;
    }

    // Runs a golden script and compares its CSV with the committed one, as text, and so do
    // its runs on level one read from levels/level-one.tmj, headless and drawn, whose picture
    // is the built-in level's to the byte. With REPLAY_REGENERATE=1 the committed CSV is
    // rewritten instead.
    std::vector<Frame> golden(const std::string& name) {
        const fs::path scriptPath = fs::path(kGoldenDir) / (name + ".script");
        const fs::path csvPath = fs::path(kGoldenDir) / (name + ".csv");
        const ToolRun result = run(quote(scriptPath));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // A drawn run (the saved frames need the game's drawing) prints the same CSV as a
        // headless one, and so does the picture's, drawn from the positions.
        const ToolRun drawn = run("--frames " + quote(work / "drawn") + " " + quote(scriptPath));
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_EQ(drawn.out, result.out) << "drawn and headless traces of " << name;
        const ToolRun pictured =
            run("--png " + quote(work / "golden.png") + " " + quote(scriptPath));
        EXPECT_EQ(pictured.status, 0) << pictured.err;
        EXPECT_EQ(pictured.out, result.out) << "the picture's and the headless trace of " << name;
        const std::string levelOne = "--level " + quote(fs::path(kLevelsDir) / "level-one.tmj");
        const ToolRun fromFile = run(levelOne + " " + quote(scriptPath));
        EXPECT_EQ(fromFile.status, 0) << fromFile.err;
        EXPECT_EQ(fromFile.out, result.out) << "level one's file and the built-in, " << name;
        const ToolRun drawnFromFile =
            run(levelOne + " --png " + quote(work / "file.png") + " " + quote(scriptPath));
        EXPECT_EQ(drawnFromFile.out, result.out) << "the picture's, level one's file, " << name;
        EXPECT_EQ(readFile(work / "file.png"), readFile(work / "golden.png")) << name;
        // Formatted by the playing thread alone, or by one or eight threads beside it.
        for (const char* threads : {"1", "2", "9"}) {
            const ToolRun threaded =
                run("--threads " + std::string(threads) + " " + quote(scriptPath));
            EXPECT_EQ(threaded.out, result.out) << "--threads " << threads << " of " << name;
        }
        const char* regenerate = std::getenv("REPLAY_REGENERATE");
        if (regenerate != nullptr && std::string(regenerate) == "1") {
            writeFile(csvPath, result.out);
        }
        EXPECT_EQ(result.out, readFile(csvPath)) << "golden trace " << csvPath;
        return parseCsv(result.out);
    }
};

}  // namespace replay_test
