// The lab's controls in process, on SDL's dummy driver: speeds, stepping and seeking,
// re-recording, the recording's bound and saving. No key is held, so live frames hold none.
#include "lab/lab.h"

#include "constants.h"
#include "files.h"
#include "picture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The tick's clock as the test gives it: the start, then one reading per look.
constexpr double kClockReadings[] = {0.0, kFastBudget / 4, kFastBudget / 2, kFastBudget,
                                     2 * kFastBudget};
int clockReading = 0;

double steppingClock() {
    const int last = static_cast<int>(sizeof kClockReadings / sizeof kClockReadings[0]) - 1;
    return kClockReadings[std::min(clockReading++, last)];
}

class LabControls : public ::testing::Test {
  protected:
    support::TempFolder folder;
    Lab lab;

    void SetUp() override {
        lab.core.init();
        std::string error;
        ASSERT_TRUE(lab.start(std::nullopt, kSpriteSheet, error)) << error;
        ASSERT_EQ(lab.playback.mode, Lab::Mode::kLive);
    }

    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            lab.tick();
        }
    }
};

TEST_F(LabControls, EachSpeedHoldsOrRepeatsFrames) {
    const struct {
        const char* name;
        int ticks;
        std::int64_t frames;
    } cases[] = {{"1/8x", 16, 2}, {"1/4x", 8, 2}, {"1/2x", 4, 2}, {"1x", 3, 3},
                 {"2x", 3, 6},    {"4x", 2, 8},   {"8x", 2, 16}};
    for (int speed = 0; speed < kSpeedCount - 1; ++speed) {
        const auto& c = cases[speed];
        lab.perform(Action::kRestart);
        lab.playback.speed = speed;
        lab.playback.heldFor = 0;
        ticks(c.ticks);
        EXPECT_STREQ(kSpeeds[speed].name, c.name);
        EXPECT_EQ(lab.take.recording.total(), c.frames) << c.name;
    }
    // As fast as it goes: frames until the tick's clock, looked at every kClockCheckEvery
    // frames, has passed its budget; here at the third look.
    lab.perform(Action::kRestart);
    lab.playback.speed = kSpeedCount - 1;
    lab.clock = steppingClock;
    clockReading = 0;
    ticks(1);
    EXPECT_EQ(lab.take.recording.total(), 3 * kClockCheckEvery);
}

void pressKey(SDL_Keycode key, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// A held key repeats: the steps go on, a switch does not flip back and forth.
TEST_F(LabControls, OnlySteppingAndSpeedKeysActAgainWhileHeld) {
    ticks(4);
    pressKey(SDLK_p, false);
    pressKey(SDLK_p, true);
    pressKey(SDLK_p, true);
    pressKey(SDLK_1, false);
    pressKey(SDLK_1, true);
    ticks(1);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_TRUE(lab.view.overlays.box);
    pressKey(SDLK_n, false);
    pressKey(SDLK_n, true);
    pressKey(SDLK_n, true);
    pressKey(SDLK_b, true);
    ticks(1);
    EXPECT_EQ(lab.take.recording.total(), 7);
    EXPECT_EQ(lab.take.recording.position, 6);
}

// A player that has fallen for a long time is at the end of the int range; the overlays'
// arithmetic must not overflow (the sanitizer build checks) and draw nothing in the view.
TEST_F(LabControls, OverlaysOfAPlayerFarAwayDrawNothingInTheView) {
    FrameState far = spawnState();
    far.spawnPending = false;
    far.posX = far.rectX = far.prevX = INT_MIN;
    far.posY = far.rectY = far.prevY = INT_MAX;
    far.velY = -1.0e9f;
    far.cameraX = 800;
    lab.playback.mode = Lab::Mode::kPaused;
    ASSERT_TRUE(lab.take.recording.add(0u, far));
    ASSERT_TRUE(lab.take.recording.add(0u, far));
    lab.view.overlays.box = lab.view.overlays.path = lab.view.overlays.objects = true;
    lab.render();
    const support::Picture view =
        support::readPicture(lab.picture.renderer, kScreenWidth, kScreenHeight);
    int red = 0;
    for (const std::uint32_t pixel : view.pixels) {
        red += (pixel & 0x00FFFFFFu) == 0x00FF0000u ? 1 : 0;
    }
    EXPECT_EQ(red, 0);
}

// A script of comments only has no frame to play: the lab pauses before the first frame
// instead of going live.
TEST(LabScript, AnEmptyScriptPausesBeforeTheFirstFrame) {
    Lab lab;
    lab.core.init();
    std::string error;
    ASSERT_TRUE(lab.start(std::vector<KeyRun>(), kSpriteSheet, error)) << error;
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPlay);
    lab.tick();
    lab.tick();
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_EQ(lab.take.recording.total(), 0);
    lab.stop();
    lab.core.close();
}

TEST_F(LabControls, FasterAndSlowerStopAtTheEnds) {
    for (int i = 0; i < kSpeedCount + 2; ++i) {
        lab.perform(Action::kFaster);
    }
    EXPECT_STREQ(kSpeeds[lab.playback.speed].name, "max");
    for (int i = 0; i < kSpeedCount + 2; ++i) {
        lab.perform(Action::kSlower);
    }
    EXPECT_STREQ(kSpeeds[lab.playback.speed].name, "1/8x");
}

TEST_F(LabControls, PauseStepSeekAndGoOnLive) {
    ticks(10);
    ASSERT_EQ(lab.take.recording.total(), 10);
    lab.perform(Action::kPauseResume);
    ticks(5);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_EQ(lab.take.recording.total(), 10) << "no frame while paused";

    lab.perform(Action::kStepForward);
    EXPECT_EQ(lab.take.recording.total(), 11);
    EXPECT_EQ(lab.take.recording.position, 11);
    lab.perform(Action::kStepBack);
    lab.perform(Action::kStepBack);
    EXPECT_EQ(lab.take.recording.position, 9);
    lab.perform(Action::kFirst);
    EXPECT_EQ(lab.take.recording.position, 0) << "the first frame the timeline shows";
    lab.perform(Action::kLast);
    EXPECT_EQ(lab.take.recording.position, 11);
    EXPECT_EQ(lab.take.recording.rerecords, 0);

    // Live again from frame 8: frames 9 on are played anew.
    lab.take.recording.seek(8);
    lab.perform(Action::kPauseResume);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kLive);
    ticks(1);
    EXPECT_EQ(lab.take.recording.total(), 9);
    EXPECT_EQ(lab.take.recording.rerecords, 1);

    lab.perform(Action::kRestart);
    EXPECT_EQ(lab.take.recording.total(), 0);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
    EXPECT_TRUE(lab.take.recording.current().spawnPending);
}

TEST_F(LabControls, PlayGoesThroughTheRecordingAndPausesAtItsEnd) {
    ticks(12);
    lab.perform(Action::kPauseResume);
    lab.take.recording.seek(3);
    lab.perform(Action::kPlay);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPlay);
    ticks(5);
    EXPECT_EQ(lab.take.recording.position, 8);
    ticks(10);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_EQ(lab.take.recording.position, 12);
    EXPECT_EQ(lab.take.recording.total(), 12);
    EXPECT_EQ(lab.take.recording.rerecords, 0);
    EXPECT_EQ(lab.view.message, "paused at the last frame");
    // Said of the last frame, it goes once the lab has moved away from it.
    lab.perform(Action::kFirst);
    EXPECT_EQ(lab.take.recording.position, 0);
    EXPECT_EQ(lab.view.message, "");
}

TEST_F(LabControls, AFullRecordingPausesWithAMessage) {
    lab.take.recording.capacity = 5;
    ticks(8);
    EXPECT_EQ(lab.take.recording.total(), 5);
    EXPECT_EQ(lab.playback.mode, Lab::Mode::kPaused);
    EXPECT_EQ(lab.view.message, "the recording is full (5 frames): save it, then restart");
}

TEST_F(LabControls, AFailedSaveSaysSoAndKeepsTheRecording) {
    ticks(7);
    const std::string missing = folder.file("missing/r.script").string();
    lab.files.recordPath = missing;
    ::testing::internal::CaptureStderr();
    lab.perform(Action::kSave);
    EXPECT_FALSE(lab.finishSave());
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string reason = "cannot write '" + missing + "': No such file or directory";
    EXPECT_EQ(err, "platform-lab: " + reason + "\n");
    EXPECT_EQ(lab.view.message, reason + "; the recording is kept");
    EXPECT_EQ(lab.take.recording.total(), 7);

    // The same recording is saved once the folder is there.
    fs::create_directory(folder.file("missing"));
    lab.perform(Action::kSave);
    EXPECT_TRUE(lab.finishSave());
    EXPECT_EQ(lab.view.message, "saved 7 frames to '" + missing + "'");
    EXPECT_NE(support::readFile(missing).find("\n7 -\n"), std::string::npos);
}

TEST_F(LabControls, WithoutARecordFileEachSaveTakesANewName) {
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);
    ASSERT_TRUE(support::writeFile(folder.file("platform-lab-1.script"), "mine\n"));
    ticks(3);
    lab.perform(Action::kSave);
    lab.finishSave();
    lab.perform(Action::kSave);
    lab.finishSave();
    fs::current_path(before);
    EXPECT_EQ(support::readFile(folder.file("platform-lab-1.script")), "mine\n");
    EXPECT_TRUE(fs::exists(folder.file("platform-lab-2.script")));
    EXPECT_TRUE(fs::exists(folder.file("platform-lab-3.script")));
    EXPECT_EQ(lab.view.message, "saved 3 frames to 'platform-lab-3.script'");
}

}  // namespace
