// The lab's edit mode in process, on SDL's dummy driver, driven by the window's own events: a
// drag of the floating block re-plays the whole take on the edited level at the frame shown,
// as the model plays it, with the run before the edit as the ghost; Ctrl+Z and Ctrl+Y give
// back the exact runs; a parameter changed for the whole recording re-plays it; a long re-play
// goes on in the background while the recording stays as it is; the level saved reads back;
// another level opened keeps the edits not saved; the take's check lines judged on the run of
// the level as edited.
#include "lab/lab.h"

#include "common/goal.h"
#include "common/level_file.h"
#include "common/script_file.h"
#include "constants.h"
#include "edit_cases.h"
#include "lab/checks_panel.h"
#include "lab/panel.h"
#include "level.h"
#include "motion_cases.h"
#include "pushed_events.h"
#include "temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kGoldenScript = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr std::int64_t kGoldenFrames = 211;
constexpr int kMostTicks = 100;  // lab frames to take every event queued
constexpr std::chrono::seconds kMostReplayWait(20);

class EditingLab : public ::testing::Test {
  protected:
    support::TempFolder folder;
    Lab lab;

    // The lab with `runs` as its take, paused at `frame` with the frames up to it played.
    void start(const std::vector<KeyRun>& runs, std::int64_t frame,
               const std::vector<CheckLine>& checks = {}) {
        lab.core.init();
        std::string error;
        ASSERT_TRUE(lab.start(runs, kSpriteSheet, error, {}, checks)) << error;
        lab.seekTo(frame);
        lab.frames->playRecorded(lab.take.recording, frame, frame);
        lab.seekTo(frame);
        ASSERT_EQ(lab.take.recording.position, frame);
    }
    void startGolden(std::int64_t frame) {
        std::vector<KeyRun> runs;
        Failure failure;
        ASSERT_TRUE(readScriptFile(kGoldenScript, "script", runs, failure)) << failure.message;
        start(runs, frame);
    }
    void startScript(const std::string& text, std::int64_t frame) {
        std::vector<KeyRun> runs;
        std::vector<CheckLine> checks;
        ScriptError error;
        ASSERT_TRUE(parseScript(text, runs, error, nullptr, &checks)) << error.message;
        start(runs, frame, checks);
    }

    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    // The window's events as SDL queues them, taken by the lab's next tick.
    void mouse(Uint32 type, int x, int y) { pushMouse(type, x, y, SDL_BUTTON_LMASK); }
    void drag(int fromX, int fromY, int toX, int toY) {
        mouse(SDL_MOUSEBUTTONDOWN, fromX, fromY);
        mouse(SDL_MOUSEMOTION, (fromX + toX) / 2, (fromY + toY) / 2);
        mouse(SDL_MOUSEMOTION, toX, toY);
        mouse(SDL_MOUSEBUTTONUP, toX, toY);
        settle();
    }
    bool waitForReplays = true;  // off where a test looks at a re-play still running

    // Lab frames until the lab and the panel have taken every event queued and the lab has
    // taken the take's re-play on the edited level, which a frame waits for only briefly: on a
    // busy machine it ends some frames later.
    void settle() {
        lab.tick();
        for (int i = 0; i < kMostTicks && panelBehind(); ++i) {
            lab.tick();
        }
        const auto end = std::chrono::steady_clock::now() + kMostReplayWait;
        while (waitForReplays && lab.editMode.wholeRun.busy() &&
               std::chrono::steady_clock::now() < end) {
            lab.tick();
        }
    }
    void control(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = KMOD_LCTRL;
        event.key.state = SDL_PRESSED;
        SDL_PushEvent(&event);
        settle();
    }
};

// The panel's details window, below its top, which the tabs are in, when `tab` is the tab
// open; else null.
const ImGuiWindow* detailsShowing(const char* tab) {
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (std::strncmp(window->Name, "Lab/details_", 12) == 0) {
            const ImGuiID bar = ImHashStr("sections", 0, window->ID);
            const ImGuiTabBar* tabs = GImGui->TabBars.GetByKey(bar);
            const bool open = tabs != nullptr && tabs->SelectedTabId == ImHashStr(tab, 0, bar);
            EXPECT_TRUE(open) << tab << " is not the tab open";
            return open ? window : nullptr;
        }
    }
    ADD_FAILURE() << "no details window";
    return nullptr;
}

const EditCase& movedBlock() {
    return kEditCases[0];  // the floating block one unit right
}

TEST_F(EditingLab, ADragReplaysTheWholeTakeAtTheFrameShownWithTheRunBeforeAsTheGhost) {
    startGolden(1);
    lab.frames->playRecorded(lab.take.recording, kGoldenFrames, kGoldenFrames);
    const std::vector<FrameState> before = lab.take.recording.states;
    lab.perform(Action::kEditLevel);
    ASSERT_TRUE(lab.editMode.on);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    // At frame 1 the camera is at 0, so the view's pixels are the world's.
    drag(330, 300, 370, 300);
    ASSERT_TRUE(lab.editMode.level() != nullptr);
    EXPECT_EQ(lab.level().objects()[0].rect.x, 360);
    EXPECT_EQ(lab.take.recording.position, 1);
    ASSERT_EQ(lab.take.recording.played(), kGoldenFrames);
    for (std::size_t i = 0; i < movedBlock().count; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        expectRow(lab.take.recording.states[i + 1], movedBlock().rows[i]);
    }
    EXPECT_EQ(lab.ghost.source, Ghost::Source::kBeforeEdit);
    EXPECT_TRUE(lab.view.overlays.ghost);
    const Recording& ghost = lab.ghost.beforeEdit;
    ASSERT_EQ(ghost.states.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(sameState(ghost.states[i], before[i])) << "frame " << i;
    }

    // Undo gives back the exact run, the moved one now the ghost; redo the moved one again.
    const std::vector<FrameState> moved = lab.take.recording.states;
    control(SDLK_z);
    EXPECT_EQ(lab.level().objects()[0].rect.x, 320);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(sameState(lab.take.recording.states[i], before[i])) << "frame " << i;
        EXPECT_TRUE(sameState(lab.ghost.beforeEdit.states[i], moved[i])) << "frame " << i;
    }
    control(SDLK_y);
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_TRUE(sameState(lab.take.recording.states[i], moved[i])) << "frame " << i;
    }
}

TEST_F(EditingLab, ATakeNotPlayedWholeIsPlayedWholeSoThatTheGhostIsTheWholeRunBefore) {
    startGolden(1);
    ASSERT_EQ(lab.take.recording.played(), 1);
    lab.perform(Action::kEditLevel);
    settle();
    EXPECT_EQ(lab.take.recording.played(), kGoldenFrames);
    EXPECT_FALSE(lab.ghost.hasBeforeEdit) << "no edit yet";
    const std::vector<FrameState> before = lab.take.recording.states;
    drag(330, 300, 370, 300);
    ASSERT_TRUE(lab.ghost.hasBeforeEdit);
    ASSERT_EQ(lab.ghost.beforeEdit.played(), kGoldenFrames);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(sameState(lab.ghost.beforeEdit.states[i], before[i])) << "frame " << i;
    }
}

TEST_F(EditingLab, EveryStepOfADragKeepsTheRunBeforeTheDragAsTheGhost) {
    startGolden(1);
    lab.frames->playRecorded(lab.take.recording, kGoldenFrames, kGoldenFrames);
    const std::vector<FrameState> before = lab.take.recording.states;
    lab.perform(Action::kEditLevel);
    mouse(SDL_MOUSEBUTTONDOWN, 330, 300);
    for (int x = 331; x <= 370; x += 13) {
        mouse(SDL_MOUSEMOTION, x, 300);
        lab.tick();
    }
    mouse(SDL_MOUSEBUTTONUP, 370, 300);
    settle();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(sameState(lab.ghost.beforeEdit.states[i], before[i])) << "frame " << i;
    }
    control(SDLK_z);
    EXPECT_EQ(lab.level().objects()[0].rect.x, 320) << "one undo takes the drag back";
}

// Edit mode turned on says that it shows the path, which it switches on; the edits it makes
// leave nothing said of the frame before them ("paused at the last frame").
TEST_F(EditingLab, EditModeSaysItShowsThePathAndItsEditsClearWhatWasSaidBefore) {
    startGolden(1);
    ASSERT_FALSE(lab.view.overlays.path);
    lab.perform(Action::kEditLevel);
    EXPECT_TRUE(lab.view.overlays.path);
    EXPECT_NE(lab.view.message.find("the path is shown"), std::string::npos) << lab.view.message;
    lab.perform(Action::kEditLevel);
    EXPECT_FALSE(lab.editMode.on);
    lab.perform(Action::kLast);
    lab.perform(Action::kPlay);
    for (int i = 0; i < kMostTicks && lab.playback.mode == Lab::Mode::kPlay; ++i) {
        lab.tick();
    }
    ASSERT_EQ(lab.view.message, "paused at the last frame");
    lab.perform(Action::kEditLevel);
    EXPECT_EQ(lab.view.message, "") << "the path was on already";
    lab.view.message = "paused at the last frame";
    drag(330 - lab.take.recording.current().cameraX, 300,
         370 - lab.take.recording.current().cameraX, 300);
    EXPECT_EQ(lab.view.message, "");
}

// At frame 172 the camera follows the player, who stands on the floating block: each step of
// the drag moves the block, the re-played run's camera with it. The block still moves exactly
// as far as the pointer, measured in the view as it was when the drag began, on the grid too.
TEST_F(EditingLab, ADragMovesTheBlockAsFarAsThePointerWhileTheCameraFollows) {
    constexpr std::int64_t kFrame = 172;
    constexpr int kCameraAtFrame = 68;  // pixels, the camera of the golden run at kFrame
    constexpr int kMoves = 10;
    constexpr int kStep = 4;  // pixels a move
    startGolden(kFrame);
    ASSERT_EQ(lab.take.recording.current().cameraX, kCameraAtFrame);
    lab.perform(Action::kEditLevel);
    for (const bool snap : {false, true}) {
        SCOPED_TRACE(snap ? "on the grid" : "by whole pixels");
        lab.editMode.editor->snap = snap;
        const int x = 330 - kCameraAtFrame;
        mouse(SDL_MOUSEBUTTONDOWN, x, 300);
        lab.tick();
        for (int i = 1; i <= kMoves; ++i) {
            mouse(SDL_MOUSEMOTION, x + i * kStep, 300);
            lab.tick();
        }
        EXPECT_NE(lab.take.recording.current().cameraX, kCameraAtFrame) << "the camera followed";
        mouse(SDL_MOUSEBUTTONUP, x + kMoves * kStep, 300);
        settle();
        EXPECT_EQ(lab.level().objects()[0].rect.x, 320 + kMoves * kStep);
        control(SDLK_z);
        ASSERT_EQ(lab.take.recording.current().cameraX, kCameraAtFrame);
    }
}

TEST_F(EditingLab, AParameterForTheWholeRecordingReplaysTheTake) {
    startScript("20 -\nset gravity 400\n80 -\n", 50);
    lab.editMode.wholeRecording = true;
    const motion_cases::FallCase& twice = motion_cases::kFallCases[1];
    lab.nextMotion().gravity = twice.gravity;
    settle();
    EXPECT_EQ(lab.take.recording.position, 50);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    for (std::int64_t frame = 0; frame <= lab.take.recording.total(); ++frame) {
        EXPECT_EQ(lab.take.recording.motionAt(frame).gravity, twice.gravity);
    }
    const std::size_t landing = static_cast<std::size_t>(twice.landingFrame);
    EXPECT_FALSE(lab.take.recording.states[landing - 1].onGround);
    EXPECT_TRUE(lab.take.recording.states[landing].onGround);
    EXPECT_EQ(lab.ghost.source, Ghost::Source::kBeforeEdit);
    EXPECT_FALSE(lab.ghost.beforeEdit.states[landing].onGround) << "half the gravity after 20";
}

TEST_F(EditingLab, ALongReplayGoesOnInTheBackgroundAndTheTakeWaitsForIt) {
    startScript("60 -\n1000000 R\n", 1);
    lab.perform(Action::kEditLevel);
    waitForReplays = false;
    drag(330, 300, 370, 300);
    // A million frames take far longer than a lab frame waits on any machine.
    ASSERT_TRUE(lab.editMode.wholeRun.busy());
    EXPECT_EQ(lab.level().objects()[0].rect.x, 320) << "the view shows the run it has";
    std::string why;
    EXPECT_TRUE(lab.editMode.holdsTake(why));
    lab.perform(Action::kPauseResume);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_NE(lab.view.message.find("re-played"), std::string::npos) << lab.view.message;
    lab.editMode.finish(lab);
    EXPECT_FALSE(lab.editMode.wholeRun.busy());
    EXPECT_EQ(lab.level().objects()[0].rect.x, 360);
    EXPECT_EQ(lab.take.recording.played(), lab.take.recording.total());
    lab.perform(Action::kPauseResume);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kLive);
    EXPECT_FALSE(lab.editMode.on) << "going on live leaves edit mode";
}

TEST_F(EditingLab, TheLevelSavedReadsBackAsTheLevelEdited) {
    startGolden(1);
    lab.perform(Action::kEditLevel);
    drag(330, 300, 370, 300);
    EXPECT_TRUE(lab.editMode.unsaved());
    std::string error;
    const std::string path = folder.file("edited.tmj").string();
    ASSERT_TRUE(lab.editMode.saveLevelAs(lab, path, error)) << error;
    EXPECT_FALSE(lab.editMode.unsaved());
    EXPECT_EQ(lab.take.levelName, "edited.tmj");
    Failure failure;
    const std::optional<Level> read = readLevelFile(path, failure);
    ASSERT_TRUE(read.has_value()) << failure.message;
    ASSERT_EQ(read->objects().size(), lab.level().objects().size());
    EXPECT_EQ(read->objects()[0].rect.x, 360);

    // Ctrl+S writes it there again; a file that cannot be written says so and stays unsaved.
    drag(370, 300, 380, 300);
    control(SDLK_s);
    EXPECT_FALSE(lab.editMode.unsaved());
    EXPECT_EQ(readLevelFile(path, failure)->objects()[0].rect.x, 370);
    drag(380, 300, 390, 300);
    EXPECT_FALSE(lab.editMode.saveLevelAs(lab, folder.file("gone/x.tmj").string(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(lab.editMode.unsaved());
}

TEST_F(EditingLab, OpeningAnotherLevelKeepsTheEditsNotSavedAndStartsAfresh) {
    startGolden(1);
    lab.perform(Action::kEditLevel);
    drag(330, 300, 370, 300);
    // The edits are kept in the working directory, here the test's folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    const bool opened = lab.openLevel(LEVELS_DIR "/ledge.tmj");
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened) << lab.view.message;
    EXPECT_NE(
        lab.view.message.find("the edits of the level before are kept in 'platform-lab-1.tmj'"),
        std::string::npos)
        << lab.view.message;
    Failure failure;
    const std::optional<Level> kept =
        readLevelFile(folder.file("platform-lab-1.tmj").string(), failure);
    ASSERT_TRUE(kept.has_value()) << failure.message;
    EXPECT_EQ(kept->objects()[0].rect.x, 360);
    EXPECT_FALSE(lab.editMode.on);
    EXPECT_EQ(lab.editMode.level(), nullptr);
    EXPECT_EQ(lab.level().objects().size(), lab.givenLevel->objects().size());
    EXPECT_EQ(lab.editMode.levelPath, LEVELS_DIR "/ledge.tmj");
    lab.perform(Action::kEditLevel);
    EXPECT_FALSE(lab.editMode.unsaved());
    EXPECT_EQ(lab.editMode.editor->history.objects().size(), lab.givenLevel->objects().size());
}

// The power-up run with check lines that hold on level one: the power-up taken at frame 199,
// the player touching it (object 6) then, and where the run ends.
constexpr const char* kCheckedRun =
    "60 -\n1 RJS\n129 RS\n1 RJS\n8 RS\ncheck powerTimer == 360\ncheck touch 6\n12 RS\n"
    "check posX == 569\n";

TEST_F(EditingLab, TheTakesCheckLinesAreJudgedOnTheRunOfTheLevelAsEdited) {
    std::vector<KeyRun> runs;
    std::vector<CheckLine> checks;
    ScriptError error;
    ASSERT_TRUE(parseScript(kCheckedRun, runs, error, nullptr, &checks)) << error.message;
    lab.core.init();
    std::string failure;
    ASSERT_TRUE(lab.start(runs, kSpriteSheet, failure, {}, checks)) << failure;
    lab.seekTo(1);
    lab.perform(Action::kEditLevel);
    const auto report = [this] {
        return checkReport(lab.take.recording, objectBoxes(lab.level()));
    };

    // The floating block one unit right: at frame 199 the player's left edge meets the
    // power-up's right edge, which touch counts and the pick-up does not.
    drag(330, 300, 370, 300);
    CheckReport moved = report();
    EXPECT_EQ(moved.judged, 3u) << "the whole take re-played, every line judged";
    ASSERT_EQ(moved.failing, 2u);
    EXPECT_EQ(moved.failed[0].frame, 199);
    EXPECT_EQ(moved.failed[0].text, "check powerTimer == 360 failed at frame 199: powerTimer 0");
    EXPECT_EQ(moved.failed[1].text, "check posX == 569 failed at frame 211: posX 588");

    control(SDLK_z);
    EXPECT_EQ(report().failing, 0u) << "undone, the run is level one's";
    // With an object gone, object 6 is no more: the line that names it cannot hold.
    lab.editMode.editor->history.remove(1);
    settle();
    bool touchFails = false;
    for (const CheckOutcome& outcome : report().failed) {
        touchFails = touchFails || outcome.text.rfind("check touch 6 at frame 199: ", 0) == 0;
    }
    EXPECT_TRUE(touchFails);
}

}  // namespace

namespace {

struct LevelTabCase {
    const char* name;
    const char* checks;  // check lines after the take's first frame
    bool scrolls;        // whether the tab is taller than the window holds
};

constexpr LevelTabCase kLevelTabCases[] = {
    {"a block selected, edits not saved", "", false},
    {"with the take's check lines too, scrolled",
     "check posX >= 900\ncheck posX >= 901\ncheck posX >= 902\ncheck posX >= 903\n"
     "check posX >= 904\ncheck posX >= 905\ncheck posX >= 906\ncheck posX >= 907\n",
     true},
};

class LevelTab : public EditingLab, public ::testing::WithParamInterface<LevelTabCase> {};

}  // namespace

// The Level tab at the window's size: with a block selected and edits not saved everything
// shows, and taller, with the scroll bar, still nothing is cut at the right.
TEST_P(LevelTab, ShowsWholeAtTheWindowsSize) {
    constexpr int kLevelTabX = 903;  // pixels in the window: the Level tab
    constexpr int kLevelTabY = 383;
    const LevelTabCase& c = GetParam();
    startScript(std::string("1 -\n") + c.checks + "59 -\n1 RJS\n129 RS\n", 1);
    lab.perform(Action::kEditLevel);
    drag(330, 300, 370, 300);
    ASSERT_TRUE(lab.editMode.unsaved());
    ASSERT_EQ(lab.editMode.editor->selected, 0u);
    mouse(SDL_MOUSEMOTION, kLevelTabX, kLevelTabY);
    mouse(SDL_MOUSEBUTTONDOWN, kLevelTabX, kLevelTabY);
    mouse(SDL_MOUSEBUTTONUP, kLevelTabX, kLevelTabY);
    settle();
    lab.tick();  // laid out with what the frame before measured
    const ImGuiWindow* details = detailsShowing("Level");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->ScrollMax.x, 0.0f) << "cut at the right";
    EXPECT_EQ(details->ScrollMax.y > 0.0f, c.scrolls) << details->ScrollMax.y;
}

INSTANTIATE_TEST_SUITE_P(Takes, LevelTab, ::testing::ValuesIn(kLevelTabCases),
                         [](const ::testing::TestParamInfo<LevelTabCase>& info) {
                             return info.param.scrolls ? std::string("Scrolled")
                                                       : std::string("Whole");
                         });

// The Take tab, open as the lab starts with a script, shows whole at the window's size: a
// scroll bar there (a line too many) cost a quarter of every lab frame, its grab's rounded
// ends being painted as triangles.
TEST_F(EditingLab, TheTakeTabShowsWholeAtTheWindowsSize) {
    startGolden(1);
    lab.tick();
    lab.tick();  // laid out with what the frame before measured
    const ImGuiWindow* details = detailsShowing("Take");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->ScrollMax.x, 0.0f) << "cut at the right";
    EXPECT_EQ(details->ScrollMax.y, 0.0f) << "a scroll bar";
}

// What a save of the level says, done or refused, is the lab's message, which the panel's top
// line shows whichever tab is open.
TEST_F(EditingLab, WhatASaveOfTheLevelSaysIsInTheTopLine) {
    startGolden(1);
    lab.perform(Action::kEditLevel);
    drag(330, 300, 370, 300);
    lab.editMode.levelPath = folder.file("gone/level.tmj").string();
    control(SDLK_s);
    EXPECT_NE(lab.view.message.find("gone/level.tmj"), std::string::npos) << lab.view.message;
    EXPECT_TRUE(lab.editMode.unsaved());
    lab.editMode.levelPath = folder.file("level.tmj").string();
    control(SDLK_s);
    EXPECT_EQ(lab.view.message, "saved the level to '" + folder.file("level.tmj").string() + "'");
}
