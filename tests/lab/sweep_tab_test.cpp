// The lab's Sweep tab, in process: its rows are platform-sweep's on the same level, a Cancel
// frees the tab at once and ends the cells within a frame or two, a bad range is refused with
// its text quoted, and a click on a value of the sweep's picture gives the lab that value.
#include "lab/sweep_tab.h"

#include "common/level_file.h"
#include "constants.h"
#include "failing_allocation.h"
#include "files.h"
#include "lab/lab.h"
#include "lab/panel.h"
#include "motion.h"
#include "picture.h"
#include "pushed_events.h"
#include "sweep/sweep_picture.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSweepTime = std::chrono::seconds(90);  // a small sweep's, loaded or sanitized
constexpr int kMostTicks = 100;                        // lab frames to take every event queued
// A cancelled sweep's threads end within about a frame (6 to 8 ms here); under the sanitizers
// the searches' tables of states, made before any stop is heard, take a second, and four on a
// machine busy with other tests.
#ifdef LAB_SANITIZED
constexpr auto kCancelTime = std::chrono::milliseconds(10000);
#else
constexpr auto kCancelTime = std::chrono::milliseconds(100);
#endif
// The progress is told about once a second; the lab's frames go on meanwhile, 62.5 a second.
constexpr auto kProgressShown = std::chrono::milliseconds(1500);
constexpr std::int64_t kFramesPlayedMeanwhile = 30;
const std::string kLedge = LEVELS_DIR "/ledge.tmj";

class SweepTabs : public ::testing::Test {
  protected:
    Lab lab;

    void SetUp() override {
        Failure failure;
        lab.givenLevel = readLevelFile(kLedge, failure);
        ASSERT_TRUE(lab.givenLevel) << failure.message;
        lab.core.init();
        std::string error;
        ASSERT_TRUE(lab.start(std::nullopt, kSpriteSheet, error)) << error;
        lab.perform(Action::kPauseResume);
    }
    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    SweepTab& tab() { return sweepTab(lab); }

    // Starts the tab's sweep of gravity and ticks the lab until it has ended.
    void sweepGravity(const std::string& range, const std::string& goals, bool each, int frames) {
        tab().param = static_cast<int>(findMotionParam("gravity") - kMotionParams);
        tab().range = range;
        tab().goalLines = goals;
        tab().each = each;
        tab().maxFrames = frames;
        ASSERT_TRUE(tab().start(lab)) << lab.view.message;
        const auto until = Clock::now() + kSweepTime;
        while (tab().busy() && Clock::now() < until) {
            lab.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(tab().busy()) << "the sweep did not end: " << tab().progress();
        ASSERT_NE(tab().rows(), nullptr) << lab.view.message;
    }

    void wheelDown(int x, int y) {
        pushMouse(SDL_MOUSEMOTION, x, y);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = -1;
        event.wheel.preciseY = -1.0f;
        SDL_PushEvent(&event);
        settle();
    }
    void settle() {
        lab.tick();
        for (int i = 0; i < kMostTicks && panelBehind(); ++i) {
            lab.tick();
        }
        lab.tick();
    }
    // A left click at (x, y) of the lab's window, and the frames the panel takes to see it.
    void click(float x, float y) {
        const int atX = static_cast<int>(x);
        const int atY = static_cast<int>(y);
        pushMouse(SDL_MOUSEMOTION, atX, atY);
        pushMouse(SDL_MOUSEBUTTONDOWN, atX, atY);
        pushMouse(SDL_MOUSEBUTTONUP, atX, atY);
        settle();
    }
};

// The rows the tab shows are the table platform-sweep writes for the same level, values and
// goals: the same cells, run by the same code, off the lab's frames.
TEST_F(SweepTabs, RowsAreThoseOfPlatformSweepOnTheSameLevel) {
    // No goal names a position or an object, whose bound's check takes most of a minute under
    // the sanitizers.
    ASSERT_NO_FATAL_FAILURE(sweepGravity("700..900:100", "velX >= 150\nonGround == 1", false, 40));
    support::TempFolder folder;
    const std::string out = folder.file("table.csv").string();
    const std::string command = support::shellQuoted(SWEEP_BINARY) + " --level " +
                                support::shellQuoted(kLedge) +
                                " --vary gravity=700..900:100 --goal 'velX >= 150'"
                                " --goal 'onGround == 1'"
                                " --max-frames 40 --threads 4 --max-memory 2G --out " +
                                support::shellQuoted(out) + " < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 0) << command;
    const std::string table = tableText(tab().rows()->table);
    EXPECT_EQ(table, support::readFile(out));
    EXPECT_EQ(support::lines(table).size(), 4u) << table;
    EXPECT_NE(tab().picture(), nullptr) << lab.view.message;
}

// Cancel frees the tab in the frame it is pressed, keeps nothing of the cells, and their
// threads end within a frame or two of it; the lab's frames went on meanwhile.
TEST_F(SweepTabs, CancelStopsTheSweep) {
    tab().range = "600..1200:50";
    tab().goalLines = "touch 5";
    tab().maxFrames = 3000;
    ASSERT_TRUE(tab().start(lab)) << lab.view.message;
    const auto started = Clock::now();
    while (Clock::now() - started < std::chrono::milliseconds(300)) {
        lab.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(tab().busy()) << "the sweep ended before it could be cancelled";
    tab().cancel(lab);
    EXPECT_FALSE(tab().busy());
    EXPECT_EQ(lab.view.message, "the sweep was cancelled");
    const auto cancelled = Clock::now();
    lab.sweeps.reset();  // waits for the cells' threads
    const auto waited = Clock::now() - cancelled;
    EXPECT_LT(waited, kCancelTime) << std::chrono::duration<double>(waited).count() << " s";
    EXPECT_EQ(tab().rows(), nullptr);
    EXPECT_TRUE(tab().start(lab)) << "a sweep could not start after a cancel";
}

// While the cells run, the lab plays on live, and the tab says how far they have come: of 13
// values, each a unit for the goal and one for the objects jointly.
TEST_F(SweepTabs, TheLabPlaysOnWhileTheTabShowsProgress) {
    lab.perform(Action::kPauseResume);
    ASSERT_EQ(lab.playback.mode, Lab::Mode::kLive);
    tab().range = "600..1200:50";
    tab().goalLines = "touch 5";
    tab().maxFrames = 3000;
    ASSERT_TRUE(tab().start(lab)) << lab.view.message;
    EXPECT_EQ(lab.view.message, "sweeping gravity over 13 values");
    const std::int64_t before = lab.take.recording.played();
    const auto started = Clock::now();
    while (Clock::now() - started < kProgressShown) {
        lab.tick();
    }
    ASSERT_TRUE(tab().busy()) << "the sweep ended before its progress showed";
    const std::string progress = tab().progress();
    EXPECT_NE(progress.find(" of 26 done, now gravity="), std::string::npos) << progress;
    EXPECT_GT(lab.take.recording.played(), before + kFramesPlayedMeanwhile);
    tab().cancel(lab);
}

// A sweep that fails says why in the lab's message line, and leaves the tab free.
TEST_F(SweepTabs, AFailedSweepSaysSoInTheMessageLine) {
    const FailingAllocation failing;
    tab().range = "700..800:100";
    tab().goalLines = "touch 2";
    tab().each = false;
    tab().maxFrames = 40;
    ASSERT_TRUE(tab().start(lab)) << lab.view.message;
    const auto until = Clock::now() + kSweepTime;
    while (tab().busy() && Clock::now() < until) {
        lab.tick();
    }
    ASSERT_TRUE(failing.failed());
    EXPECT_FALSE(tab().busy());
    EXPECT_EQ(lab.view.message, "out of memory sweeping; nothing found");
    EXPECT_EQ(tab().rows(), nullptr);
}

// A range the sweep's parser refuses is refused here with its text, in the lab's message line,
// and nothing starts.
TEST_F(SweepTabs, ABadRangeIsRefusedWithItsText) {
    const struct {
        const char* range;
        const char* message;
    } cases[] = {
        {"", "the range 'gravity=': the range is empty: it needs A..B:STEP"},
        {"900..700:100", "the range 'gravity=900..700:100': the range is reversed: A is above B"},
        {"600..900:0", "the range 'gravity=600..900:0': the step is zero"},
        {"600..900", "the range 'gravity=600..900': needs a step, as in A..B:STEP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        tab().range = c.range;
        EXPECT_FALSE(tab().start(lab));
        EXPECT_EQ(lab.view.message, c.message);
        EXPECT_FALSE(tab().busy());
    }
    // Outside the parameter's range: topSpeed is never below 0.
    tab().param = static_cast<int>(findMotionParam("topSpeed") - kMotionParams);
    tab().range = "-50..50:50";
    EXPECT_FALSE(tab().start(lab));
    EXPECT_EQ(lab.view.message.rfind("the range 'topSpeed=-50..50:50': ", 0), 0u)
        << lab.view.message;
}

// Goals the solver cannot take are refused the same way.
TEST_F(SweepTabs, BadGoalsAreRefused) {
    tab().each = false;
    tab().goalLines = "";
    EXPECT_FALSE(tab().start(lab));
    EXPECT_EQ(lab.view.message, "the sweep needs a goal, or each object of a level that has some");
    tab().goalLines = "posX >= 130\nframe >= 3";
    EXPECT_FALSE(tab().start(lab));
    EXPECT_EQ(lab.view.message.rfind("the goals: ", 0), 0u) << lab.view.message;
    EXPECT_FALSE(tab().busy());
}

// A click on the picture over a value's column gives the lab's next frame that value of the
// parameter, as its input in the Movement parameters tab would.
TEST_F(SweepTabs, AClickOnAValueSetsTheParameter) {
    ASSERT_NO_FATAL_FAILURE(sweepGravity("700..900:100", "touch 2", false, 40));
    const SweepLayout layout(tab().rows()->table);
    struct {
        int step;
        int gravity;
    } const cases[] = {{0, 700}, {2, 900}, {1, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gravity);
        std::size_t row = 99;
        ASSERT_TRUE(tab().rowAt(layout.valueX(c.step) + 3, kSweepPictureHeight / 2, row));
        EXPECT_EQ(row, static_cast<std::size_t>(c.step));
    }
    // Through the panel: the Sweep tab chosen, the picture scrolled into view and clicked.
    ImGuiTabBar* bar = nullptr;
    for (int i = 0; i < GImGui->TabBars.GetMapSize(); ++i) {
        if (ImGuiTabBar* found = GImGui->TabBars.TryGetMapData(i)) {
            bar = found;
        }
    }
    ASSERT_NE(bar, nullptr);
    const ImGuiTabItem* item = ImGui::TabBarFindTabByID(bar, ImHashStr("Sweep", 0, bar->ID));
    ASSERT_NE(item, nullptr);
    click(bar->BarRect.Min.x + item->Offset + item->Width / 2, bar->BarRect.GetCenter().y);
    ASSERT_EQ(tab().shown.surface, tab().picture()) << "the Sweep tab did not show the picture";
    // The wheel turned over the panel until the whole picture is in the window.
    for (int i = 0; i < kMostTicks && tab().shown.at.y + tab().shown.size.y > kLabHeight; ++i) {
        wheelDown(static_cast<int>(tab().shown.at.x), kLabHeight / 2);
    }
    ASSERT_LE(tab().shown.at.y + tab().shown.size.y, kLabHeight) << "the picture is out of view";
    // The sweep's own picture, scaled into the panel: the goal's proven points in its colour.
    const support::Picture window =
        support::readPicture(lab.picture.renderer, kLabWidth, kLabHeight);
    const SweepTable& table = tab().rows()->table;
    const std::size_t last = table.goals.size() - 1;
    const SDL_Color colour = kSweepGoalColours[last % std::size(kSweepGoalColours)];
    const float scale = tab().shown.size.x / static_cast<float>(kSweepPictureWidth);
    int points = 0;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const GoalCell& cell = table.goalCells[row][last];
        if (cell.kind == GoalCell::Kind::kOptimal) {
            const SDL_Point point = layout.point(row, cell.frames);
            EXPECT_EQ(window.at(static_cast<int>(tab().shown.at.x + point.x * scale),
                                static_cast<int>(tab().shown.at.y + point.y * scale)),
                      support::argb(colour.r, colour.g, colour.b))
                << table.rowName(row);
            ++points;
        }
    }
    EXPECT_GT(points, 0) << tableText(table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gravity);
        click(tab().shown.at.x + static_cast<float>(layout.valueX(c.step)) * scale + 1.0f,
              tab().shown.at.y + tab().shown.size.y / 2);
        EXPECT_EQ(lab.nextMotion().gravity, c.gravity) << lab.view.message;
        EXPECT_EQ(lab.view.message,
                  "gravity=" + std::to_string(c.gravity) + " from the next frame played");
    }
    lab.perform(Action::kStepForward);
    EXPECT_EQ(lab.take.recording.motionAt(lab.take.recording.position).gravity, 800);
}

}  // namespace
