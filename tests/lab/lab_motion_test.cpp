// The movement parameters in the lab, in process on SDL's dummy driver: a change applies from
// the next frame, is kept with the frames played with it, undone by rewinding past it, and
// saved as set lines where it was played.
#include "lab/lab.h"
#include "paused_lab.h"

#include "constants.h"
#include "files.h"
#include "lab/recording_file.h"
#include "motion_cases.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using motion_cases::FallCase;
using motion_cases::kFallCases;

MotionParams withGravity(int gravity) {
    MotionParams motion;
    motion.gravity = gravity;
    return motion;
}

TEST(RecordingMotion, EachFrameKeepsTheParametersItWasPlayedWith) {
    Recording recording;
    recording.add(0u, spawnState());
    recording.add(0u, spawnState(), withGravity(1600));
    recording.add(0u, spawnState(), withGravity(1600));
    recording.add(0u, spawnState());
    EXPECT_EQ(recording.motionAt(0).gravity, 800);
    EXPECT_EQ(recording.motionAt(1).gravity, 800);
    EXPECT_EQ(recording.motionAt(2).gravity, 1600);
    EXPECT_EQ(recording.motionAt(3).gravity, 1600);
    EXPECT_EQ(recording.motionAt(4).gravity, 800);
    EXPECT_EQ(recording.motions.size(), 3u) << "one record per change, none per frame";

    // A rerecord from frame 2 drops what the frames after it were played with.
    recording.seek(2);
    recording.add(0u, spawnState(), withGravity(400));
    EXPECT_EQ(recording.total(), 3);
    EXPECT_EQ(recording.motionAt(2).gravity, 1600);
    EXPECT_EQ(recording.motionAt(3).gravity, 400);

    // And one from frame 1 with frame 1's values takes them from frame 1, not from the last record.
    recording.seek(1);
    recording.add(0u, spawnState());
    EXPECT_EQ(recording.motionAt(2).gravity, 800);

    recording.clear(withGravity(1200));
    EXPECT_EQ(recording.motionAt(0).gravity, 1200);
}

TEST(RecordingMotion, SameMotionTellsEveryParameterApart) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        MotionParams changed;
        switch (param.type) {
            case ParamType::kFloat:
                changed.*param.floatField *= 2.0f;
                break;
            case ParamType::kInt:
                changed.*param.intField += 1;
                break;
            case ParamType::kDouble:
                changed.*param.doubleField *= 2.0;
                break;
        }
        EXPECT_FALSE(sameMotion(changed, MotionParams{})) << param.name;
        EXPECT_TRUE(sameMotion(changed, changed)) << param.name;
    }
}

TEST(SaveScript, WritesEachChangeAsSetLinesBeforeTheFrameItWasPlayedIn) {
    support::TempFolder folder;
    Recording recording;
    MotionParams higher;
    higher.jumpSpeed = 700;
    MotionParams heavier = higher;
    heavier.gravity = 1600;
    heavier.sprintMultiplier = 2.0f;
    recording.add(kKeyRight, spawnState(), higher);
    recording.add(kKeyRight, spawnState(), higher);
    recording.add(kKeyRight, spawnState(), heavier);
    recording.add(kKeyRight, spawnState(), heavier);
    recording.add(0u, spawnState());
    std::string error;
    ASSERT_TRUE(saveScript(recording, folder.file("run.script").string(), error)) << error;
    EXPECT_EQ(support::readFile(folder.file("run.script")),
              "# Level one of Platform Test!, recorded by platform-lab:\n"
              "# 5 frames, 0 rerecords.\n"
              "set jumpSpeed 700\n"
              "2 R\n"
              "set gravity 1600\n"
              "set sprintMultiplier 2\n"
              "2 R\n"
              "set jumpSpeed 500\n"
              "set gravity 800\n"
              "set sprintMultiplier 1.5\n"
              "1 -\n");
}

class LabMotion : public PausedLab {};

TEST_F(LabMotion, AChangedGravityGivesTheSpawnFallOfThatGravity) {
    for (const FallCase& c : kFallCases) {
        SCOPED_TRACE(c.what);
        lab.perform(Action::kRestart);
        lab.perform(Action::kPauseResume);
        lab.nextMotion().gravity = c.gravity;
        steps(c.landingFrame - 1);
        EXPECT_FALSE(lab.take.recording.current().onGround);
        steps(1);
        EXPECT_TRUE(lab.take.recording.current().onGround);
        EXPECT_EQ(lab.take.recording.current().posY, c.landingY);
        EXPECT_EQ(lab.take.recording.states[static_cast<std::size_t>(c.firstPixelFrame - 1)].posY,
                  lab.take.recording.states[1].posY);
        EXPECT_NE(lab.take.recording.states[static_cast<std::size_t>(c.firstPixelFrame)].posY,
                  lab.take.recording.states[1].posY);
        // Restarting keeps the parameters being tried.
        lab.perform(Action::kRestart);
        EXPECT_EQ(lab.nextMotion().gravity, c.gravity);
        lab.nextMotion() = MotionParams{};
    }
}

TEST_F(LabMotion, RewindingPastAChangeUndoesIt) {
    steps(10);
    lab.nextMotion().gravity = 1600;
    EXPECT_EQ(lab.take.recording.motionAt(10).gravity, 800) << "the frame shown keeps its own";
    steps(5);
    EXPECT_EQ(lab.take.recording.motionAt(11).gravity, 1600);
    EXPECT_EQ(lab.nextMotion().gravity, 1600);

    lab.perform(Action::kStepBack);
    EXPECT_EQ(lab.nextMotion().gravity, 1600);
    lab.take.recording.seek(10);
    EXPECT_EQ(lab.nextMotion().gravity, 800);
    lab.perform(Action::kLast);
    EXPECT_EQ(lab.nextMotion().gravity, 1600);

    // A change made and then rewound past before any frame played with it is gone.
    lab.nextMotion().jumpSpeed = 900;
    lab.perform(Action::kStepBack);
    EXPECT_EQ(lab.nextMotion().jumpSpeed, 500);

    // Re-recording from frame 10 plays with the values frame 10 had.
    lab.take.recording.seek(10);
    steps(1);
    EXPECT_EQ(lab.take.recording.total(), 11);
    EXPECT_EQ(lab.take.recording.motionAt(11).gravity, 800);
}

// Changes made between frames, as the panel makes them, saved and replayed by the replay tool
// against the lab's own trace.
TEST_F(LabMotion, ChangesMidRunReplayToTheLabsTrace) {
    support::TempFolder folder;
    steps(59);
    lab.nextMotion().jumpSpeed = 700;
    lab.playback.liveKeys = kKeyJump;
    steps(1);
    lab.playback.liveKeys = 0;
    steps(30);
    lab.nextMotion().gravity = 1600;
    lab.nextMotion().roundingBias = 0.25;
    lab.playback.liveKeys = kKeyRight | kKeySprint;
    steps(40);
    lab.nextMotion() = MotionParams{};
    steps(20);
    // Rewound and played again with other values: only what was played last is saved.
    lab.take.recording.seek(100);
    lab.nextMotion().timeStep = 0.02f;
    steps(10);
    const std::string script = folder.file("mid.script").string();
    const std::string trace = folder.file("mid.csv").string();
    std::string error;
    ASSERT_TRUE(saveScript(lab.take.recording, script, error)) << error;
    ASSERT_TRUE(saveTrace(lab.take.recording, trace, error)) << error;
    const std::string saved = support::readFile(script);
    EXPECT_NE(saved.find("59 -\nset jumpSpeed 700\n1 J\n30 -\nset gravity 1600\n"
                         "set roundingBias 0.25\n10 RS\nset timeStep 0.0199999996\n10 RS\n"),
              std::string::npos)
        << saved;
    const std::string command = std::string("SDL_VIDEODRIVER=dummy '") + REPLAY_BINARY +
                                "' --expect '" + trace + "' '" + script + "' > '" +
                                folder.file("out").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(support::readFile(folder.file("out")), "110 frames match\n");
}

TEST_F(LabMotion, TheViewOfAFrameIsDrawnWithItsOwnParameters) {
    lab.nextMotion().gravity = 1600;
    steps(41);
    const FrameState landed = lab.take.recording.current();
    lab.nextMotion() = MotionParams{};
    lab.render();  // runs frame 41 again, drawing
    EXPECT_EQ(lab.player->posY, landed.posY);
    EXPECT_TRUE(lab.player->onGround);
    EXPECT_EQ(lab.player->motion.gravity, 1600);
}

}  // namespace
