// The lab's ghost in process, on SDL's dummy driver with the software renderer: a script's own
// run drawn frame for frame where the replay tool's trace of it puts the player, nothing of it
// on the game's pixels while it is switched off, and the previous take kept on a restart and a
// rerecord.
#include "lab/lab.h"
#include "paused_lab.h"

#include "constants.h"

#include "child.h"
#include "files.h"
#include "picture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGhostScript = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr int kViewWidth = 640;   // pixels
constexpr int kViewHeight = 480;  // pixels
constexpr int kBoxSize = 40;      // pixels, the player's size
constexpr std::uint32_t kRgb = 0x00FFFFFF;
constexpr std::uint32_t kGhostRgb = 0x0000A0FF;  // the ghost's colour, (0, 160, 255)
constexpr support::Millis kReplayTimeout{60000};

struct Position {
    int posX;
    int posY;
};

// posX and posY of every frame of the replay tool's trace of the script; row 0 is the spawn.
std::vector<Position> replayPositions(const char* script) {
    support::Child replay;
    EXPECT_TRUE(
        replay.start({REPLAY_BINARY, script}, {{"SDL_VIDEODRIVER", "dummy"}}, fs::current_path()));
    const std::optional<int> status = replay.waitExit(kReplayTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << replay.err();
    std::vector<Position> rows{{100, 100}};
    const std::vector<std::string> trace = support::lines(replay.out());
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const std::vector<std::string> row = support::fields(trace[i]);
        rows.push_back({std::stoi(row[2]), std::stoi(row[3])});
    }
    return rows;
}

std::vector<KeyRun> readRuns(const char* path) {
    std::vector<KeyRun> runs;
    ScriptError error{};
    EXPECT_TRUE(parseScript(support::readFile(path), runs, error)) << error.message;
    return runs;
}

class LabGhost : public PausedLab {
  protected:
    support::Picture view(std::int64_t frame) {
        lab.take.recording.seek(frame);
        lab.render();
        return support::readPicture(lab.picture.renderer, kViewWidth, kViewHeight);
    }
};

// The live player stands at the spawn, so the live camera stays at 0 and the ghost's box is
// drawn where its own run drew its player.
TEST_F(LabGhost, AScriptsGhostIsDrawnWhereItsOwnRunPutsIt) {
    const std::vector<Position> rows = replayPositions(kGhostScript);
    lab.ghost.loadScript(lab.core, lab.level(), readRuns(kGhostScript), "power-up.script");
    ASSERT_EQ(lab.ghost.shown()->total() + 1, static_cast<std::int64_t>(rows.size()));
    steps(230);
    ASSERT_EQ(lab.take.recording.current().cameraX, 0);

    for (const std::int64_t frame : {1, 61, 100, 150, 199, 211}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameState* ghost = lab.ghost.at(frame);
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->posX, rows[static_cast<std::size_t>(frame)].posX);
        EXPECT_EQ(ghost->posY, rows[static_cast<std::size_t>(frame)].posY);

        lab.view.overlays.ghost = false;
        const support::Picture plain = view(frame);
        lab.view.overlays.ghost = true;
        const support::Picture shown = view(frame);
        // Drawn at the start of the frame: where the ghost's last frame left it.
        const Position& before = rows[static_cast<std::size_t>(frame - 1)];
        int outline = 0;
        int changedOff = 0;
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                const bool inBox = x >= before.posX && x < before.posX + kBoxSize &&
                                   y >= before.posY && y < before.posY + kBoxSize;
                const bool onEdge = inBox && (x == before.posX || x == before.posX + kBoxSize - 1 ||
                                              y == before.posY || y == before.posY + kBoxSize - 1);
                const std::uint32_t pixel = shown.at(x, y) & kRgb;
                if (onEdge) {
                    outline += pixel == kGhostRgb ? 1 : 0;
                } else if (pixel != (plain.at(x, y) & kRgb)) {
                    // Off the box only the path, in the ghost's colour, may differ.
                    changedOff += pixel == kGhostRgb ? 0 : 1;
                }
                EXPECT_NE(plain.at(x, y) & kRgb, kGhostRgb)
                    << "switched off, at " << x << ", " << y;
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
        }
        EXPECT_EQ(outline, 4 * (kBoxSize - 1));
        EXPECT_EQ(changedOff, 0);
    }
    // Past the ghost's last frame nothing of it is drawn.
    lab.view.overlays.ghost = true;
    const support::Picture after = view(230);
    lab.view.overlays.ghost = false;
    const support::Picture plain = view(230);
    EXPECT_EQ(lab.ghost.at(230), nullptr);
    for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
            ASSERT_EQ(after.at(x, y) & kRgb, plain.at(x, y) & kRgb) << x << ", " << y;
        }
    }
}

// The take a restart or a rerecord replaces is kept as a branch, which the ghost shows until a
// script is chosen instead.
TEST_F(LabGhost, ARestartAndARerecordShowTheTakeTheyReplaced) {
    EXPECT_EQ(lab.ghost.shown(), nullptr);
    lab.playback.liveKeys = kKeyRight;
    steps(30);
    lab.perform(Action::kRestart);
    ASSERT_EQ(lab.ghost.branchNumber, 1);
    ASSERT_NE(lab.ghost.shown(), nullptr);
    EXPECT_EQ(lab.ghost.shown()->total(), 30);
    EXPECT_EQ(lab.take.recording.total(), 0);
    EXPECT_EQ(lab.ghost.at(30)->posX, lab.take.branches.list[0].path.back().posX);

    // The second take: left instead, then re-recorded from frame 10 standing still.
    lab.perform(Action::kPauseResume);
    lab.playback.liveKeys = kKeyLeft;
    steps(20);
    const int leftAt20 = lab.take.recording.current().posX;
    const int rightAt20 = lab.ghost.at(20)->posX;
    EXPECT_LT(leftAt20, rightAt20);
    lab.take.recording.seek(10);
    lab.playback.liveKeys = 0;
    steps(5);
    EXPECT_EQ(lab.ghost.shown()->total(), 20) << "the take before the rerecord";
    EXPECT_EQ(lab.ghost.at(20)->posX, leftAt20);
    EXPECT_EQ(lab.take.recording.total(), 15);

    // A restart with nothing recorded keeps the take there is.
    lab.perform(Action::kRestart);
    lab.perform(Action::kRestart);
    EXPECT_EQ(lab.ghost.shown()->total(), 15);

    // A loaded script is shown instead, and the take stays to choose.
    lab.ghost.loadScript(lab.core, lab.level(), readRuns(kGhostScript), "power-up.script");
    EXPECT_EQ(lab.ghost.shown()->total(), 211);
    lab.ghost.source = Ghost::Source::kBranch;
    EXPECT_EQ(lab.ghost.shown()->total(), 15);
}

}  // namespace
