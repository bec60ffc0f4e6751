// "Solve from here" in the lab, in process: a search from the frame shown on the level the lab
// plays, its answer shown as the ghost and taken as the take from that frame on, the take kept
// as a branch; a wall added in edit mode leaves no answer; goals the search cannot take.
#include "lab/lab.h"

#include "common/frame_state.h"
#include "common/script.h"
#include "constants.h"
#include "entity.h"
#include "level.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kLanded = 60;  // the spawn fall's player is at rest on the ground by then

class Solving : public ::testing::Test {
  protected:
    Lab lab;

    void SetUp() override {
        lab.core.init();
        std::vector<KeyRun> runs;
        ScriptError error;
        ASSERT_TRUE(parseScript("60 -\n1 RJS\n129 RS\n1 RJS\n20 RS\n", runs, error));
        std::string failure;
        ASSERT_TRUE(lab.start(runs, kSpriteSheet, failure)) << failure;
        lab.seekTo(kLanded);
        lab.frames->playRecorded(lab.take.recording, kLanded, kLanded);
        lab.seekTo(kLanded);
        ASSERT_EQ(lab.take.recording.position, kLanded);
    }
    void TearDown() override {
        lab.stop();
        lab.core.close();
    }

    void solve(const std::string& goal, int frames) {
        SolveHere& search = lab.editMode.solve;
        search.goalText = goal;
        search.maxFrames = frames;
        ASSERT_TRUE(search.start(lab)) << lab.view.message;
        while (search.busy()) {
            lab.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(Solving, TheAnswerIsShownAsTheGhostAndTakenFromTheFrameShown) {
    solve("posX >= 130", 60);
    SolveHere& search = lab.editMode.solve;
    ASSERT_TRUE(search.hasAnswer()) << lab.view.message;
    EXPECT_EQ(search.answerFrom(), kLanded);
    ASSERT_EQ(lab.ghost.source, Ghost::Source::kSolution);
    const Recording& answer = lab.ghost.solution;
    const std::int64_t end = answer.total();
    ASSERT_GT(end, kLanded);
    ASSERT_EQ(answer.played(), end);
    EXPECT_GE(answer.states[static_cast<std::size_t>(end)].posX, 130);
    EXPECT_LT(answer.states[static_cast<std::size_t>(end - 1)].posX, 130)
        << "the goal is reached at the answer's last frame, not before";
    for (std::int64_t frame = 0; frame <= kLanded; ++frame) {
        EXPECT_EQ(answer.states[static_cast<std::size_t>(frame)].posX,
                  lab.take.recording.states[static_cast<std::size_t>(frame)].posX);
    }
    EXPECT_NE(lab.view.message.find(std::to_string(end - kLanded) + " frames"), std::string::npos)
        << lab.view.message;

    const std::int64_t rerecords = lab.take.recording.rerecords;
    const std::size_t branches = lab.take.branches.list.size();
    ASSERT_TRUE(search.takeAnswer(lab)) << lab.view.message;
    EXPECT_EQ(lab.take.recording.total(), end);
    EXPECT_EQ(lab.take.recording.position, end);
    EXPECT_EQ(lab.take.recording.rerecords, rerecords + 1);
    EXPECT_EQ(lab.take.branches.list.size(), branches + 1) << "the take it replaced is a branch";
    for (std::int64_t frame = 1; frame <= end; ++frame) {
        EXPECT_EQ(lab.take.recording.keysOf(frame), answer.keysOf(frame)) << "frame " << frame;
        EXPECT_EQ(lab.take.recording.states[static_cast<std::size_t>(frame)].posX,
                  answer.states[static_cast<std::size_t>(frame)].posX);
    }
    EXPECT_FALSE(search.hasAnswer());
}

TEST_F(Solving, OnTheLevelAsEditedAWallLeavesNoAnswer) {
    lab.perform(Action::kEditLevel);
    lab.editMode.editor->history.add(6, Level::Object{kSolidBlock, SDL_Rect{200, -400, 40, 840}});
    // The take is re-played on the edited level off the lab's frames: on a busy machine that
    // takes more than a frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        lab.tick();
    } while (lab.editMode.level() == nullptr && std::chrono::steady_clock::now() < until);
    ASSERT_NE(lab.editMode.level(), nullptr);
    solve("posX >= 300", 12);
    EXPECT_FALSE(lab.editMode.solve.hasAnswer());
    EXPECT_NE(lab.view.message.find("no way to posX >= 300 within"), std::string::npos)
        << lab.view.message;
}

TEST_F(Solving, GoalsTheSearchCannotTakeAreRefused) {
    SolveHere& search = lab.editMode.solve;
    const struct {
        const char* goal;
        const char* message;
    } cases[] = {
        {"posX >>= 3", "the goal: "},
        {"frame >= 100", "the goal may not name the frame"},
        {"touch 7", "the goal: "},
        {"onGround == 1", "the goal holds at the frame shown: 0 frames"},
    };
    for (const auto& c : cases) {
        search.goalText = c.goal;
        EXPECT_FALSE(search.start(lab)) << c.goal;
        EXPECT_EQ(lab.view.message.rfind(c.message, 0), 0u) << c.goal << ": " << lab.view.message;
    }
    search.goalText = "posX >= 200";
    search.maxFrames = 0;
    EXPECT_FALSE(search.start(lab));
}

}  // namespace
