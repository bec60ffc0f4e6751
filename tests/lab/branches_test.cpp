// Takes and their branches, played headless through the game's step: a script's take played
// frame by frame gives the replay tool's trace, and every branch operation keeps the exact
// takes, the states they share with the take included.
#include "lab/branches.h"

#include "camera.h"
#include "common/script.h"
#include "constants.h"
#include "core.h"
#include "files.h"
#include "lab/frame_player.h"
#include "lab/recording_file.h"
#include "level.h"
#include "player.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kGoldenScript = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr const char* kGoldenTrace = REPLAY_GOLDEN_DIR "/power-up.csv";
constexpr std::int64_t kGoldenFrames = 211;
constexpr std::int64_t kEverything = INT64_MAX;

class Takes : public ::testing::Test {
  protected:
    support::TempFolder folder;
    Core core;
    std::FILE* report = std::tmpfile();
    Player player{&core.renderer, kSpriteSheet, report};
    Camera camera{kLevelWidthUnits * (kScreenWidth / kUnitsAcross), kScreenWidth};
    FramePlayer frames{core, player, camera};

    void SetUp() override { core.unit = kScreenWidth / kUnitsAcross; }
    void TearDown() override { std::fclose(report); }

    Recording golden() {
        std::vector<KeyRun> runs;
        ScriptError error{};
        EXPECT_TRUE(parseScript(support::readFile(kGoldenScript), runs, error)) << error.message;
        bool cut = true;
        Recording take = takeOfScript(runs, {}, kMaxRecordingFrames, cut);
        EXPECT_FALSE(cut);
        return take;
    }

    std::string trace(const Recording& take) {
        std::string error;
        const std::string path = folder.file("trace.csv").string();
        EXPECT_TRUE(saveTrace(take, path, error)) << error;
        return support::readFile(path);
    }

    // Plays the take's own keys from its position on, frame by frame, as read-only stepping
    // does, and moves to each frame played.
    void stepThrough(Recording& take) {
        while (take.position < take.total()) {
            ASSERT_TRUE(frames.playRecorded(take, take.position + 1, 1));
            take.seek(take.position + 1);
        }
    }

    // Re-records from `frame`: `count` frames with `keys`, the replaced take kept as a branch.
    void rerecord(Recording& take, Branches& branches, std::int64_t frame, unsigned keys,
                  int count) {
        take.seek(frame);
        branches.keep(take, "re-recorded from frame " + std::to_string(frame));
        for (int i = 0; i < count; ++i) {
            take.add(keys, frames.play(take.current(), keys, take.motionAt(take.position)));
        }
    }
};

void expectSameTake(const Recording& a, const Recording& b) {
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.rerecords, b.rerecords);
    ASSERT_EQ(a.total(), b.total());
    for (std::int64_t frame = 0; frame <= a.total(); ++frame) {
        EXPECT_TRUE(sameMotion(a.motionAt(frame), b.motionAt(frame))) << "frame " << frame;
    }
    ASSERT_EQ(a.markers.size(), b.markers.size());
    for (std::size_t i = 0; i < a.markers.size(); ++i) {
        EXPECT_EQ(a.markers[i].frame, b.markers[i].frame);
        EXPECT_EQ(a.markers[i].name, b.markers[i].name);
    }
}

TEST_F(Takes, SteppingThroughAScriptsTakeGivesItsTraceAndChangesNothing) {
    Recording take = golden();
    ASSERT_EQ(take.total(), kGoldenFrames);
    const Recording before = take;
    stepThrough(take);
    EXPECT_EQ(take.played(), kGoldenFrames);
    expectSameTake(take, before);
    EXPECT_EQ(trace(take), support::readFile(kGoldenTrace));
}

TEST_F(Takes, LoadingTheBranchOfARerecordUndoesIt) {
    Recording take = golden();
    take.mark(61, "take-off");
    take.mark(199, "power-up");
    ASSERT_TRUE(frames.playRecorded(take, kEverything, kEverything));
    take.seek(take.total());
    const Recording first = take;
    Branches branches;
    rerecord(take, branches, 100, kKeyLeft, 30);
    ASSERT_EQ(branches.list.size(), 1u);
    EXPECT_EQ(branches.list[0].number, 1);
    EXPECT_EQ(branches.list[0].shown, 100);
    EXPECT_EQ(branches.list[0].origin, "re-recorded from frame 100");
    EXPECT_EQ(branches.list[0].take.played(), 0) << "a branch keeps no states";
    expectSameTake(branches.list[0].take, first);
    EXPECT_EQ(take.total(), 130);
    EXPECT_EQ(take.rerecords, 1);
    EXPECT_EQ(take.markers.size(), 1u);
    const Recording second = take;
    const std::string secondTrace = trace(second);

    // Loaded, the branch is the take again, at the frame it showed; the frames it shares with
    // the re-recorded take keep their states, the rest are to be played again.
    EXPECT_EQ(branches.load(0, take, "replaced by branch 1"), 100);
    expectSameTake(take, first);
    EXPECT_EQ(take.position, 100);
    EXPECT_EQ(take.played(), 100);
    ASSERT_EQ(branches.list.size(), 1u);
    EXPECT_EQ(branches.list[0].number, 2);
    EXPECT_EQ(branches.list[0].shown, 130);
    expectSameTake(branches.list[0].take, second);
    ASSERT_TRUE(frames.playRecorded(take, kEverything, kEverything));
    EXPECT_EQ(trace(take), support::readFile(kGoldenTrace));

    // And the re-recorded take comes back as it was: its 30 frames left are played again.
    EXPECT_EQ(branches.load(0, take, "replaced by branch 2"), 130);
    expectSameTake(take, second);
    EXPECT_EQ(take.position, 100);
    ASSERT_TRUE(frames.playRecorded(take, kEverything, kEverything));
    EXPECT_EQ(trace(take), secondTrace);
}

TEST_F(Takes, ARestartKeepsTheWholeTakeAndABranchCanBeRemoved) {
    Recording take = golden();
    ASSERT_TRUE(frames.playRecorded(take, 150, kEverything));
    take.seek(150);
    Branches branches;
    const Branch& kept = branches.keep(take, "restart");
    EXPECT_EQ(kept.played, 150);
    ASSERT_EQ(kept.path.size(), static_cast<std::size_t>(kThumbnailPoints));
    EXPECT_EQ(kept.path.front().posX, take.states[1].posX);
    EXPECT_EQ(kept.path.back().posY, take.states[150].posY);
    take.clear();
    for (int i = 0; i < 10; ++i) {
        take.add(kKeyRight, frames.play(take.current(), kKeyRight, MotionParams{}));
    }
    branches.keep(take, "restart");
    ASSERT_EQ(branches.list.size(), 2u);
    EXPECT_EQ(branches.find(2)->take.total(), 10);
    branches.remove(1);
    ASSERT_EQ(branches.list.size(), 1u);
    EXPECT_EQ(branches.find(2), nullptr);
    EXPECT_EQ(branches.find(1)->take.total(), kGoldenFrames);

    // Nothing shared with a take of other keys from the first frame: all is played again.
    branches.load(0, take, "replaced");
    EXPECT_EQ(take.played(), 0);
    EXPECT_EQ(take.position, 0);
    ASSERT_TRUE(frames.playRecorded(take, kEverything, kEverything));
    EXPECT_EQ(trace(take), support::readFile(kGoldenTrace));
}

}  // namespace
