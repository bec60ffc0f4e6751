// The lab's frame in process, on SDL's dummy driver with the software renderer: the game's
// view is the game's own picture of the frame, as the replay tool saves it, and the collision
// box overlay outlines exactly the rectangle the player was drawn at.
#include "lab/lab.h"

#include "constants.h"

#include "child.h"
#include "files.h"
#include "picture.h"
#include "temp_folder.h"
#include "tool_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

constexpr const char* kReplay = REPLAY_BINARY;
constexpr const char* kGolden = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr int kViewWidth = 640;   // pixels
constexpr int kViewHeight = 480;  // pixels
constexpr int kBoxSize = 40;      // pixels, the player's size
constexpr std::uint32_t kRgb = 0x00FFFFFF;
constexpr std::uint32_t kRed = 0x00FF0000;
constexpr support::Millis kReplayTimeout{60000};  // milliseconds

namespace {

struct TraceRow {
    int posX;
    int posY;
    int cameraX;
};

// posX, posY and cameraX of every frame of a replay tool trace; row 0 is the spawn.
std::vector<TraceRow> traceRows(const std::string& csv) {
    std::vector<TraceRow> rows{{100, 100, 0}};
    const std::vector<std::string> trace = support::lines(csv);
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const std::vector<std::string> row = support::fields(trace[i]);
        rows.push_back({std::stoi(row[2]), std::stoi(row[3]), std::stoi(row[11])});
    }
    return rows;
}

std::vector<KeyRun> readRuns(const char* path) {
    std::istringstream in(support::readFile(path));
    std::vector<KeyRun> runs;
    ScriptError error{};
    EXPECT_TRUE(parseScript(in, runs, error)) << error.message;
    return runs;
}

bool onOutline(int x, int y, int left, int top) {
    const int right = left + kBoxSize - 1;
    const int bottom = top + kBoxSize - 1;
    const bool inside = x >= left && x <= right && y >= top && y <= bottom;
    return inside && (x == left || x == right || y == top || y == bottom);
}

class LabView : public ::testing::Test {
  protected:
    support::TempFolder folder;
    std::vector<TraceRow> rows;
    Lab lab;

    void SetUp() override {
        // The replay tool's pictures and trace of the same script, for comparison.
        support::Child replay;
        ASSERT_TRUE(replay.start({kReplay, "--frames", folder.file("frames").string(), kGolden},
                                 {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", "software"}},
                                 fs::current_path()));
        const std::optional<int> status = replay.waitExit(kReplayTimeout);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << support::describeStatus(status) << replay.err();
        rows = traceRows(replay.out());

        lab.core.init();
        std::string error;
        ASSERT_TRUE(lab.start(readRuns(kGolden), kSpriteSheet, error)) << error;
        lab.playback.speed = kSpeedCount - 1;
        while (lab.playback.mode == Lab::Mode::kPlay) {
            lab.tick();
        }
        ASSERT_EQ(lab.take.recording.total() + 1, static_cast<std::int64_t>(rows.size()));
        ASSERT_EQ(lab.take.recording.played(), lab.take.recording.total());
        // The game's view alone, without the frame's number and keys over its corner.
        lab.view.overlays.inputs = false;
    }

    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    support::Picture gameFrame(std::int64_t frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        std::string error;
        std::optional<support::Picture> picture =
            support::loadPng(folder.file("frames") / name, &error);
        EXPECT_TRUE(picture.has_value()) << error;
        return picture ? *picture : support::Picture();
    }

    support::Picture labView(std::int64_t frame) {
        lab.take.recording.seek(frame);
        lab.render();
        return support::readPicture(lab.picture.renderer, kViewWidth, kViewHeight);
    }
};

// Frames standing, sprint-jumping, sliding, under the floating block, powered, scrolled.
constexpr std::int64_t kFrames[] = {1, 2, 60, 61, 100, 150, 190, 199, 205, 211};

TEST_F(LabView, TheGamesViewIsTheGamesFramePixelForPixel) {
    for (const std::int64_t frame : kFrames) {
        const support::Picture game = gameFrame(frame);
        const support::Picture view = labView(frame);
        ASSERT_EQ(view.width, game.width);
        ASSERT_EQ(view.height, game.height);
        int differing = 0;
        for (int y = 0; y < game.height; ++y) {
            for (int x = 0; x < game.width; ++x) {
                differing += (view.at(x, y) & kRgb) != (game.at(x, y) & kRgb) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

TEST_F(LabView, TheCollisionBoxOutlinesTheRectangleThePlayerWasDrawnAt) {
    lab.view.overlays.box = true;
    for (const std::int64_t frame : kFrames) {
        // Drawn at the start of the frame: where the last frame left the player, shifted by
        // the last frame's camera.
        const TraceRow& before = rows[static_cast<std::size_t>(frame - 1)];
        const int left = before.posX - before.cameraX;
        const int top = before.posY;
        const support::Picture game = gameFrame(frame);
        const support::Picture view = labView(frame);
        int wrong = 0;
        for (int y = 0; y < game.height; ++y) {
            for (int x = 0; x < game.width; ++x) {
                const std::uint32_t expected = onOutline(x, y, left, top) ? kRed : game.at(x, y);
                wrong += (view.at(x, y) & kRgb) != (expected & kRgb) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame << ", box at " << left << ", " << top;
    }
}

// The ground strips' outlines run on past the view's right edge at a scrolled camera; they
// must not reach the panel. Its checkboxes show the overlays' switches, so only the rows below
// them are compared, and the plots.
TEST_F(LabView, OverlaysStayInsideTheGamesView) {
    constexpr int kBelowCheckboxes = 400;  // pixels
    lab.take.recording.seek(211);
    lab.render();
    const support::Picture plain =
        support::readPicture(lab.picture.renderer, kLabWidth, kLabHeight);
    lab.view.overlays.box = lab.view.overlays.path = lab.view.overlays.objects = true;
    lab.render();
    const support::Picture overlaid =
        support::readPicture(lab.picture.renderer, kLabWidth, kLabHeight);
    int changedInView = 0;
    int changedOutside = 0;
    for (int y = 0; y < kLabHeight; ++y) {
        for (int x = 0; x < kLabWidth; ++x) {
            const bool changed = (plain.at(x, y) & kRgb) != (overlaid.at(x, y) & kRgb);
            if (x < kViewWidth && y < kViewHeight) {
                changedInView += changed ? 1 : 0;
            } else if (y >= kBelowCheckboxes) {
                changedOutside += changed ? 1 : 0;
            }
        }
    }
    EXPECT_GT(changedInView, 0);
    EXPECT_EQ(changedOutside, 0);
}

// The frame's number and keys sit in the view's top-left corner, on at the start, over the
// game's picture and nowhere else.
TEST_F(LabView, TheFrameAndItsKeysAreDrawnInTheViewsCorner) {
    constexpr int kCornerWidth = 160;  // pixels, more than the number and four letters take
    constexpr int kCornerHeight = 30;  // pixels
    EXPECT_TRUE(Lab().view.overlays.inputs) << "on at the start";
    const support::Picture game = gameFrame(61);
    lab.view.overlays.inputs = true;
    const support::Picture shown = labView(61);
    int inCorner = 0;
    int elsewhere = 0;
    for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
            const bool differs = (shown.at(x, y) & kRgb) != (game.at(x, y) & kRgb);
            (x < kCornerWidth && y < kCornerHeight ? inCorner : elsewhere) += differs ? 1 : 0;
        }
    }
    EXPECT_GT(inCorner, 100);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
