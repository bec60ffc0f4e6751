// The whole take played again on an edited level: each kind of edit of level one against the
// model's run of the edited level, frame for frame and bit for bit, the run unchanged up to the
// frame the model says it first differs on; the same run from the re-player's own thread, the
// take copied a part at a time, a run abandoned for a newer one, and a movement parameter given
// to the whole take.
#include "lab/whole_run.h"

#include "common/frame_state.h"
#include "common/script.h"
#include "edit_cases.h"
#include "entity.h"
#include "failing_allocation.h"
#include "lab/level_history.h"
#include "lab/recording.h"
#include "lab/recording_file.h"
#include "level.h"
#include "motion.h"
#include "motion_cases.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUnit = 40;  // pixels, level one's grid unit

// A script that does not parse fails the calling test without stopping it: the take is still built
// from whatever runs were read.
Recording takeOf(const std::string& script) {
    std::vector<KeyRun> runs;
    ScriptError error;
    EXPECT_TRUE(parseScript(script, runs, error)) << error.message;
    bool cut = false;
    return takeOfScript(runs, {}, kMaxRecordingFrames, cut);
}

TEST(WholeRun, EachEditOfTheLevelChangesTheRunAsTheModelPlaysTheEditedLevel) {
    const Level levelOne = buildLevelOne(kUnit);
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.what);
        const Recording take = takeOf(c.script);
        // The history edits a level of its own, so levelOne stays as it was and serves below as
        // the unedited side of the comparison.
        LevelHistory history(levelOne);
        makeEdit(history, c.edit);
        // An edit that was refused would leave nothing to undo, and the two runs below would then
        // be of the same level.
        ASSERT_TRUE(history.canUndo());
        const std::vector<FrameState> before = playWholeTake(levelOne, take);
        const std::vector<FrameState> after = playWholeTake(*history.level(), take);
        // State 0 is the start, before any frame is played, so a take of N frames gives N + 1
        // states and the model's row i belongs to state i + 1.
        ASSERT_EQ(after.size(), c.count + 1);
        for (std::size_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE("frame " + std::to_string(c.rows[i].frame));
            expectRow(after[i + 1], c.rows[i]);
        }
        const std::size_t first = static_cast<std::size_t>(c.firstDifference);
        // Both sides of the boundary are checked: equal states up to it, the start included, and
        // unequal ones on it. An edit felt a frame too early or too late fails one of the two.
        for (std::size_t frame = 0; frame < first; ++frame) {
            EXPECT_TRUE(sameState(before[frame], after[frame])) << "frame " << frame;
        }
        EXPECT_FALSE(sameState(before[first], after[first]));
    }
}

TEST(WholeRun, ItsThreadPlaysTheSameRunAndSaysHowFarItHasCome) {
    const EditCase& moved = kEditCases[0];
    const Recording take = takeOf(moved.script);
    LevelHistory history(buildLevelOne(kUnit));
    makeEdit(history, moved.edit);
    WholeRun run;
    EXPECT_FALSE(run.busy());
    // Starting gives the run its level and a tag, and the frames follow through copy(). The length
    // is already known here, before any of them is copied.
    run.start(history.level(), take, 41);
    EXPECT_TRUE(run.busy());
    EXPECT_EQ(run.framesTotal(), take.total());
    ASSERT_TRUE(run.copy(take, 600.0));
    ASSERT_TRUE(run.waitFor(600.0));
    std::vector<FrameState> states;
    std::uint64_t tag = 0;
    // Collecting hands the result over once, with the tag given at the start. It ends the busy
    // state, and a second call, at the end of this test, finds nothing.
    ASSERT_TRUE(run.collect(states, tag));
    EXPECT_FALSE(run.busy());
    EXPECT_EQ(tag, 41u);
    EXPECT_EQ(run.framesDone(), take.total());
    const std::vector<FrameState> direct = playWholeTake(*history.level(), take);
    ASSERT_EQ(states.size(), direct.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_TRUE(sameState(states[i], direct[i])) << "frame " << i;
    }
    EXPECT_FALSE(run.collect(states, tag));
}

TEST(WholeRun, TheTakeIsCopiedAPartAtATimeAndMustStayAsItWas) {
    Recording take = takeOf("1000000 R\n");
    const std::shared_ptr<const Level> level = std::make_shared<const Level>(buildLevelOne(kUnit));
    WholeRun run;
    run.start(level, take, 1);
    // With no time allowed the copy returns false and stays pending, so there is no finished run
    // to wait for or to collect.
    EXPECT_FALSE(run.copy(take, 0.0)) << "a part, not a million frames";
    EXPECT_TRUE(run.copying());
    EXPECT_FALSE(run.waitFor(0.0));
    std::vector<FrameState> states;
    std::uint64_t tag = 0;
    EXPECT_FALSE(run.collect(states, tag));
    EXPECT_TRUE(run.sameTake(take));
    // Equal contents are not enough: the run knows the take by the object it was started with, so
    // even an exact copy counts as another.
    const Recording copy = take;
    EXPECT_FALSE(run.sameTake(copy)) << "another take";
    take.append(kKeyLeft, MotionParams{});
    EXPECT_FALSE(run.sameTake(take)) << "a frame added";
}

TEST(WholeRun, ANewRunAbandonsOneStillGoing) {
    const Recording longTake = takeOf("1000000 R\n");
    const Recording shortTake = takeOf("100 L\n");
    const std::shared_ptr<const Level> level = std::make_shared<const Level>(buildLevelOne(kUnit));
    WholeRun run;
    run.start(level, longTake, 1);
    ASSERT_TRUE(run.copy(longTake, 600.0));
    // The first take is wholly copied by now, so its run can be under way or even finished. Tag 2
    // and 101 states, the start and 100 frames, show that the result collected is the second
    // run's.
    run.start(level, shortTake, 2);
    ASSERT_TRUE(run.copy(shortTake, 600.0));
    ASSERT_TRUE(run.waitFor(600.0));
    std::vector<FrameState> states;
    std::uint64_t tag = 0;
    ASSERT_TRUE(run.collect(states, tag));
    EXPECT_EQ(tag, 2u);
    EXPECT_EQ(states.size(), 101u);

    // Abandoned, and destroyed while one is going: neither waits for the rest of the take.
    run.start(level, longTake, 3);
    run.copy(longTake, 600.0);
    run.abandon();
    EXPECT_FALSE(run.busy());
    EXPECT_FALSE(run.collect(states, tag));
    WholeRun destroyed;
    destroyed.start(level, longTake, 4);
    destroyed.copy(longTake, 600.0);
}

TEST(WholeRun, RunningOutOfMemoryIsThatRunsFailure) {
    const std::shared_ptr<const Level> level = std::make_shared<const Level>(buildLevelOne(kUnit));
    const Recording take = takeOf("100 R\n");
    WholeRun run;
    {
        // The wait is inside this scope so that the run ends while allocations still fail; the
        // result is collected after they work again.
        const FailingAllocation outOfMemory;
        run.start(level, take, 1);
        ASSERT_TRUE(run.copy(take, 600.0));
        ASSERT_TRUE(run.waitFor(600.0));
        EXPECT_TRUE(outOfMemory.failed());
    }
    std::vector<FrameState> states;
    std::uint64_t tag = 0;
    // A run that failed is still collected like any other, with its tag but no states;
    // outOfMemory() tells it apart, and the next run clears that.
    ASSERT_TRUE(run.collect(states, tag));
    EXPECT_TRUE(run.outOfMemory());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(tag, 1u);

    // The next run plays in full.
    run.start(level, take, 2);
    ASSERT_TRUE(run.copy(take, 600.0));
    ASSERT_TRUE(run.waitFor(600.0));
    ASSERT_TRUE(run.collect(states, tag));
    EXPECT_FALSE(run.outOfMemory());
    EXPECT_EQ(states.size(), 101u);
}

TEST(WholeRun, AParameterGivenToTheWholeTakeReplacesItsOwnChangesOfIt) {
    // The take falls from the spawn; its own set line would halve the gravity at frame 20.
    Recording take = takeOf("20 -\nset gravity 400\nset jumpSpeed 600\n80 -\n");
    const Level level = buildLevelOne(kUnit);
    // One take serves all the cases, so each call of setThroughout() must also replace the gravity
    // that the case before it left throughout the take.
    for (const motion_cases::FallCase& c : motion_cases::kFallCases) {
        SCOPED_TRACE(c.what);
        MotionParams changed;
        changed.gravity = c.gravity;
        setThroughout(take, *findMotionParam("gravity"), changed);
        const std::vector<FrameState> states = playWholeTake(level, take);
        // In the air one state earlier and on the ground in this one: the pair pins the landing to
        // the exact frame.
        EXPECT_FALSE(states[static_cast<std::size_t>(c.landingFrame) - 1].onGround);
        EXPECT_TRUE(states[static_cast<std::size_t>(c.landingFrame)].onGround);
        EXPECT_EQ(states[static_cast<std::size_t>(c.landingFrame)].posY, c.landingY);
        for (std::int64_t frame = 0; frame <= take.total(); ++frame) {
            EXPECT_EQ(take.motionAt(frame).gravity, c.gravity);
            // The set line comes after 20 frames, so frame 20 still has 500 and frame 21 is the
            // first with 600. Both values surviving shows that only gravity was taken from the
            // parameters passed in.
            EXPECT_EQ(take.motionAt(frame).jumpSpeed, frame <= 20 ? 500 : 600);
        }
    }
}

}  // namespace
