// A script's check lines in the lab, in process on SDL's dummy driver: judged on the frames
// they check as the replay tool judges them, saved back in place, dropped with the frames a
// re-record replaces.
#include "lab/checks_panel.h"
#include "paused_lab.h"

#include "common/goal.h"
#include "files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// As the lab writes a script, so that a save gives the same bytes: a true check on frame 10,
// a false one on frame 12 after its marker, frames after them.
constexpr const char* kCheckedScript =
    "# Level one of Platform Test!, recorded by platform-lab:\n"
    "# 15 frames, 0 rerecords.\n"
    "10 R\n"
    "check posX >= 0\n"
    "2 RJ\n"
    "mark jumped\n"
    "check posX > 100000\n"
    "3 -\n";
constexpr std::int64_t kFalseLine = 7;

using LabChecks = PausedLab;

TEST_F(LabChecks, ATakeKeepsItsCheckLinesJudgesThemAndSavesThemInPlace) {
    support::TempFolder folder;
    const std::string script = folder.file("checked.script").string();
    ASSERT_TRUE(support::writeFile(script, kCheckedScript));
    ASSERT_TRUE(lab.openRecording(script)) << lab.view.message;
    ASSERT_EQ(lab.take.recording.checks.size(), 2u);
    EXPECT_EQ(lab.take.recording.checks[0].frame, 10);
    EXPECT_EQ(lab.take.recording.checks[1].frame, 12);

    // Nothing is judged before its frame is played.
    EXPECT_EQ(checkReport(lab.take.recording, objectBoxes(lab.level())).judged, 0u);
    steps(15);
    ASSERT_EQ(lab.take.recording.played(), 15);
    CheckReport report = checkReport(lab.take.recording, objectBoxes(lab.level()));
    EXPECT_EQ(report.judged, 2u);
    EXPECT_EQ(report.failing, 1u);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].frame, 12);
    const std::string failure = report.failed[0].text;
    EXPECT_EQ(failure.rfind("check posX > 100000 failed at frame 12: posX ", 0), 0u) << failure;
    EXPECT_TRUE(report.atFrame.empty()) << "frame 15 has no check lines";
    lab.seekTo(10);
    report = checkReport(lab.take.recording, objectBoxes(lab.level()));
    ASSERT_EQ(report.atFrame.size(), 1u);
    EXPECT_TRUE(report.atFrame[0].holds);

    // Saved in place, byte for byte; the replay tool gives the same verdict on the same line.
    lab.perform(Action::kSave);
    ASSERT_TRUE(lab.finishSave()) << lab.view.message;
    EXPECT_EQ(support::readFile(script), kCheckedScript);
    const std::string errors = folder.file("errors.txt").string();
    const std::string command = std::string("SDL_VIDEODRIVER=dummy '") + REPLAY_BINARY + "' '" +
                                script + "' > /dev/null 2> '" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(support::readFile(errors), "platform-replay: " + script + ":" +
                                             std::to_string(kFalseLine) + ": " + failure + "\n");

    // A re-record from frame 10 replaces the frames after it and the check on frame 12 with
    // them; frame 10's own check stays.
    lab.perform(Action::kToggleEdit);
    ASSERT_EQ(lab.playback.edit, Lab::Edit::kReadWrite);
    lab.playback.liveKeys = kKeyLeft;
    steps(1);
    ASSERT_EQ(lab.take.recording.checks.size(), 1u);
    EXPECT_EQ(lab.take.recording.checks[0].frame, 10);
}

// A check naming an object the level does not have is refused when the script is opened, as
// the replay tool refuses it, and the take stays.
TEST_F(LabChecks, ACheckOnAMissingObjectIsRefusedOnOpening) {
    support::TempFolder folder;
    const std::string script = folder.file("missing.script").string();
    ASSERT_TRUE(support::writeFile(script, "5 R\ncheck touch 9999\n"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lab.openRecording(script));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(lab.view.message.find(script + ":2: "), std::string::npos) << lab.view.message;
    EXPECT_NE(errors.find(lab.view.message), std::string::npos) << errors;
    EXPECT_EQ(lab.take.recording.total(), 0);
}

}  // namespace
