/*
 * Drives a Recording through adding, seeking, rerecording, marking and clearing, and checks the
 * position, the total and the rerecord count after each step. Frames are numbered from 1, and
 * index 0 of the states is the state before the first frame, so a recording always has a current
 * state. Most tests use made-up states told apart by posX. The last test instead plays real frames
 * with Core, Player and Camera, and checks that a captured state is enough to go on from.
 */
#include "lab/recording.h"
#include "common/frame_state.h"

#include "camera.h"
#include "common/script.h"
#include "constants.h"
#include "core.h"
#include "keyboard.h"
#include "level.h"
#include "player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The braces fill the fields by position, so the order left, right, jump, sprint has to match the
// order in which HeldKeys declares them.
support::HeldKeys keysHeld(unsigned keys) {
    return support::HeldKeys{(keys & kKeyLeft) != 0, (keys & kKeyRight) != 0,
                             (keys & kKeyJump) != 0, (keys & kKeySprint) != 0};
}

// A state that tells frames apart by its x.
FrameState stateAt(int x) {
    FrameState state = spawnState();
    state.spawnPending = false;
    state.posX = x;
    return state;
}

// The other parameters keep their defaults, so gravity is the sole difference from MotionParams{}.
MotionParams withGravity(int gravity) {
    MotionParams motion;
    motion.gravity = gravity;
    return motion;
}

// Starts at index 1 to leave out the state before the first frame, so the result has one entry per
// played frame.
std::vector<int> recordedX(const Recording& recording) {
    std::vector<int> xs;
    for (std::size_t i = 1; i < recording.states.size(); ++i) {
        xs.push_back(recording.states[i].posX);
    }
    return xs;
}

TEST(Recording, AddsFramesAtTheEndAndMovesToThem) {
    Recording recording;
    EXPECT_EQ(recording.total(), 0);
    // With no frames added, current() still has a state to give: the spawn.
    EXPECT_TRUE(recording.current().spawnPending);
    ASSERT_TRUE(recording.add(kKeyRight, stateAt(1)));
    ASSERT_TRUE(recording.add(kKeyRight | kKeyJump, stateAt(2)));
    EXPECT_EQ(recording.total(), 2);
    EXPECT_EQ(recording.position, 2);
    EXPECT_EQ(recording.keysOf(1), kKeyRight);
    EXPECT_EQ(recording.keysOf(2), kKeyRight | kKeyJump);
    EXPECT_EQ(recording.current().posX, 2);
    EXPECT_EQ(recording.rerecords, 0);
}

TEST(Recording, SeekStaysWithinTheRecording) {
    Recording recording;
    for (int x = 1; x <= 5; ++x) {
        recording.add(0, stateAt(x));
    }
    // Requests outside the recording stop at the nearer end, 0 or 5, even for the extreme 64-bit
    // values, and a seek never changes the total.
    const struct {
        std::int64_t asked;
        std::int64_t reached;
    } cases[] = {{3, 3}, {0, 0}, {-1, 0}, {5, 5}, {6, 5}, {INT64_MIN, 0}, {INT64_MAX, 5}};
    for (const auto& c : cases) {
        recording.seek(c.asked);
        EXPECT_EQ(recording.position, c.reached) << "seek to " << c.asked;
        EXPECT_EQ(recording.total(), 5);
    }
}

TEST(Recording, PlayingFromAnEarlierFrameReplacesTheRestAndCountsOneRerecord) {
    Recording recording;
    for (int x = 1; x <= 5; ++x) {
        recording.add(kKeyRight, stateAt(x));
    }
    // Frames 3 to 5 are dropped by the first add, which makes 30 the new frame 3 and counts the
    // rerecord. The second add is then at the end, so 40 becomes frame 4 without another count.
    recording.seek(2);
    ASSERT_TRUE(recording.add(kKeyLeft, stateAt(30)));
    ASSERT_TRUE(recording.add(kKeyLeft, stateAt(40)));
    EXPECT_EQ(recordedX(recording), (std::vector<int>{1, 2, 30, 40}));
    EXPECT_EQ(recording.keysOf(2), kKeyRight);
    EXPECT_EQ(recording.keysOf(3), kKeyLeft);
    EXPECT_EQ(recording.rerecords, 1) << "going on at the end is no rerecord";

    // From before the first frame, everything is replaced.
    recording.seek(0);
    ASSERT_TRUE(recording.add(kKeyJump, stateAt(7)));
    EXPECT_EQ(recordedX(recording), (std::vector<int>{7}));
    EXPECT_EQ(recording.rerecords, 2);
}

TEST(Recording, AFullRecordingRefusesFramesAndKeepsWhatItHas) {
    // Holds at most three frames, so the loop below fills it exactly and the next add has to be
    // refused.
    Recording recording(3);
    for (int x = 1; x <= 3; ++x) {
        ASSERT_TRUE(recording.add(0, stateAt(x)));
    }
    EXPECT_TRUE(recording.full());
    EXPECT_FALSE(recording.add(kKeyRight, stateAt(4)));
    EXPECT_EQ(recordedX(recording), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recording.position, 3);

    // From an earlier frame there is room again, for a rerecord.
    recording.seek(1);
    // Whether it is full depends on the position, not on the total: from frame 1 the next add
    // replaces frames 2 and 3, so the limit is not reached.
    EXPECT_FALSE(recording.full());
    EXPECT_TRUE(recording.add(kKeyRight, stateAt(20)));
    EXPECT_EQ(recordedX(recording), (std::vector<int>{1, 20}));
}

TEST(Recording, ClearGoesBackToTheSpawn) {
    Recording recording;
    recording.add(0, stateAt(1));
    // Going back before the second add makes one rerecord, so that clear has a count other than
    // zero to reset.
    recording.seek(0);
    recording.add(0, stateAt(2));
    recording.clear();
    EXPECT_EQ(recording.total(), 0);
    EXPECT_EQ(recording.position, 0);
    EXPECT_EQ(recording.rerecords, 0);
    EXPECT_TRUE(recording.current().spawnPending);
}

// A take read from a script has all its keys before any frame is played: the position stays
// within the frames played, and playing the take's own next frame is no rerecord.
TEST(Recording, KeysCanRunAheadOfTheFramesPlayed) {
    Recording take;
    // append gives keys and parameters without states: total() counts all 5 frames while played()
    // stays at 0.
    ASSERT_TRUE(take.append(kKeyRight, MotionParams{}, 3));
    ASSERT_TRUE(take.append(kKeyJump, withGravity(1600), 2));
    EXPECT_EQ(take.total(), 5);
    EXPECT_EQ(take.played(), 0);
    EXPECT_EQ(take.motionAt(4).gravity, 1600);
    take.seek(4);
    EXPECT_EQ(take.position, 0) << "nothing played to seek to";
    take.addPlayed(stateAt(1));
    take.addPlayed(stateAt(2));
    // Two states are there by now, so a seek to 5 stops at 2 although the take has keys for 5
    // frames.
    take.seek(5);
    EXPECT_EQ(take.position, 2);
    EXPECT_EQ(take.rerecords, 0);
    EXPECT_EQ(take.total(), 5);

    // Playing other keys from frame 1 replaces the rest, unplayed frames too.
    take.seek(1);
    // Drops the state of frame 2, leaving frame 1 as the last one played. The add that follows
    // still counts as a rerecord and cuts the total from 5 to 2, as the keys of the unplayed
    // frames go too.
    take.forgetAfter(1);
    EXPECT_EQ(take.played(), 1);
    ASSERT_TRUE(take.add(kKeyLeft, stateAt(20)));
    EXPECT_EQ(take.total(), 2);
    EXPECT_EQ(take.rerecords, 1);
    EXPECT_EQ(take.keysOf(2), kKeyLeft);

    // A script with more frames than the recording holds gives what fits.
    Recording small(4);
    EXPECT_TRUE(small.append(0u, MotionParams{}, 3));
    // Only one of these three frames fits after the first 3 of 4. The result is false, yet that
    // one is kept, so frame 4 holds right.
    EXPECT_FALSE(small.append(kKeyRight, MotionParams{}, 3));
    EXPECT_EQ(small.total(), 4);
    EXPECT_EQ(small.keysOf(4), kKeyRight);
}

TEST(Recording, MarkersAreFoundFromAnyFrameAndARerecordKeepsThoseUpToIt) {
    Recording take;
    for (int x = 1; x <= 10; ++x) {
        take.add(0u, stateAt(x));
    }
    // Marked out of order, and frame 7 twice: the searches below must work whatever the order of
    // the calls, and the second name for 7 replaces the first instead of adding a fourth marker.
    take.mark(7, "landing");
    take.mark(2, "jump");
    take.mark(0, "start");
    take.mark(7, "the landing");
    ASSERT_EQ(take.markers.size(), 3u);
    EXPECT_EQ(take.markerAt(7)->name, "the landing") << "one marker a frame: renamed";
    EXPECT_EQ(take.markerAt(3), nullptr);
    const struct {
        std::int64_t from;
        std::optional<std::int64_t> next;
        std::optional<std::int64_t> previous;
    } cases[] = {{0, 2, std::nullopt}, {1, 2, 0}, {2, 7, 0}, {5, 7, 2}, {7, std::nullopt, 2},
                 {10, std::nullopt, 7}};
    // Both searches leave out the frame they start from: from 2, the next marker is 7 and the
    // previous one is 0, not 2 itself. Where there is none, the result is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(take.nextMarker(c.from), c.next) << "from " << c.from;
        EXPECT_EQ(take.previousMarker(c.from), c.previous) << "from " << c.from;
    }
    EXPECT_TRUE(take.unmark(0));
    EXPECT_FALSE(take.unmark(0));

    take.seek(5);
    // Replaces the frames from 6 on, so the marker at 7 goes with them while the one at 2 stays.
    // The one at 0 was already removed above.
    take.add(kKeyRight, stateAt(50));
    ASSERT_EQ(take.markers.size(), 1u);
    EXPECT_EQ(take.markers[0].frame, 2);
    take.clear();
    EXPECT_TRUE(take.markers.empty());
}

TEST(Recording, SharedFramesEndAtTheFirstFrameThatPlaysOtherwise) {
    // Builds an unplayed take with one frame per key value: frames before heavierFrom use `first`,
    // those from it on use gravity 1600. clear(first) also sets the values in force before the
    // first frame.
    const auto takeOf = [](std::initializer_list<unsigned> keys, std::int64_t heavierFrom,
                           const MotionParams& first) {
        Recording take;
        take.clear(first);
        std::int64_t frame = 1;
        for (const unsigned held : keys) {
            take.append(held, frame++ >= heavierFrom ? withGravity(1600) : first);
        }
        return take;
    };
    const MotionParams game;
    // Gravity 1600 starts at frame 4 here. A take where it starts at 5 still differs in frame 4,
    // so they share 3 frames, and one where it starts at 3 shares 2. Where one take is merely
    // shorter, all of its frames are shared.
    const Recording base = takeOf({0u, 1u, 2u, 2u, 3u}, 4, game);
    const struct {
        const char* what;
        Recording other;
        std::int64_t shared;
    } cases[] = {
        {"the same take", takeOf({0u, 1u, 2u, 2u, 3u}, 4, game), 5},
        {"other keys in frame 3", takeOf({0u, 1u, 1u, 2u, 3u}, 4, game), 2},
        {"heavier from frame 5", takeOf({0u, 1u, 2u, 2u, 3u}, 5, game), 3},
        {"heavier from frame 3", takeOf({0u, 1u, 2u, 2u, 3u}, 3, game), 2},
        {"shorter", takeOf({0u, 1u, 2u}, 4, game), 3},
        {"longer", takeOf({0u, 1u, 2u, 2u, 3u, 0u}, 4, game), 5},
        {"other values before the first frame", takeOf({0u, 1u, 2u, 2u, 3u}, 4, withGravity(900)),
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sharedFrames(base, c.other), c.shared) << c.what;
        // Asked both ways round, since the answer must not depend on which take comes first.
        EXPECT_EQ(sharedFrames(c.other, base), c.shared) << c.what;
    }
}

void expectSameState(const FrameState& a, const FrameState& b, std::int64_t frame) {
    EXPECT_EQ(a.posX, b.posX) << "frame " << frame;
    EXPECT_EQ(a.posY, b.posY) << "frame " << frame;
    EXPECT_EQ(a.prevX, b.prevX) << "frame " << frame;
    EXPECT_EQ(a.prevY, b.prevY) << "frame " << frame;
    EXPECT_EQ(a.rectX, b.rectX) << "frame " << frame;
    EXPECT_EQ(a.rectY, b.rectY) << "frame " << frame;
    EXPECT_EQ(a.powerTimer, b.powerTimer) << "frame " << frame;
    EXPECT_EQ(a.cameraX, b.cameraX) << "frame " << frame;
    // The velocities are compared byte by byte, which is stricter than ==: 0.0f and -0.0f are
    // equal as numbers but differ here.
    EXPECT_EQ(std::memcmp(&a.velX, &b.velX, sizeof a.velX), 0) << "frame " << frame;
    EXPECT_EQ(std::memcmp(&a.velY, &b.velY, sizeof a.velY), 0) << "frame " << frame;
    EXPECT_EQ(a.onGround, b.onGround) << "frame " << frame;
    EXPECT_EQ(a.hitCeiling, b.hitCeiling) << "frame " << frame;
    EXPECT_EQ(a.sprinting, b.sprinting) << "frame " << frame;
    EXPECT_EQ(a.sprintJump, b.sprintJump) << "frame " << frame;
    EXPECT_EQ(a.spawnPending, b.spawnPending) << "frame " << frame;
}

// Seeking restores a saved state instead of playing from the start; that is only sound if the
// state holds everything a frame reads. A player restored to any frame's state, on its own,
// must go on exactly as the one that played every frame.
TEST(FrameState, AFrameFromARestoredStateEndsAsTheRecordedOne) {
    Core core;
    // Set before the camera is built, because the level's width in pixels is worked out from it.
    core.unit = kScreenWidth / kUnitsAcross;
    // A temporary file that is removed when closed; both players are given it as their report.
    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    Player played(&core.renderer, kSpriteSheet, report);
    Camera camera(kLevelWidthUnits * core.unit, core.screenWidth);
    // The replay tool's power-up run, then on with the power-up: jumps, a turn, a sprint.
    const KeyRun runs[] = {{60, 0u},
                           {1, kKeyRight | kKeyJump | kKeySprint},
                           {129, kKeyRight | kKeySprint},
                           {1, kKeyRight | kKeyJump | kKeySprint},
                           {20, kKeyRight | kKeySprint},
                           {100, kKeyRight | kKeyJump},
                           {50, kKeyLeft},
                           {80, kKeyRight | kKeySprint}};
    std::vector<FrameState> states{spawnState()};
    // The entry for frame 0 is a filler that keeps the two lists in step: keys[n] are the keys
    // that led from states[n - 1] to states[n].
    std::vector<unsigned> keys{0u};
    restoreState(states[0], played, camera);
    bool powered = false;
    for (const KeyRun& run : runs) {
        for (std::int64_t i = 0; i < run.count; ++i) {
            // The temporary KeyboardState lives until the whole statement ends, so its state can
            // be read throughout the call.
            core.levelOneFrame(played, camera, support::KeyboardState(keysHeld(run.keys)).state);
            states.push_back(captureState(played, camera));
            keys.push_back(run.keys);
            powered = powered || played.powerTimer > 0;
        }
    }
    // Without this, a run that missed the power-up would still pass, and the timer would never
    // have been tested above zero.
    ASSERT_TRUE(powered) << "the run should take the power-up";

    Player restored(&core.renderer, kSpriteSheet, report);
    Camera other(0, 0);
    other.setUp(kLevelWidthUnits * core.unit, core.screenWidth);
    for (std::size_t frame = 1; frame < states.size(); ++frame) {
        // Every frame starts again from the recorded state before it, not from the result of the
        // last comparison, so a mismatch is reported at the frame where it arises.
        restoreState(states[frame - 1], restored, other);
        core.levelOneFrame(restored, other, support::KeyboardState(keysHeld(keys[frame])).state);
        expectSameState(captureState(restored, other), states[frame],
                        static_cast<std::int64_t>(frame));
    }
    std::fclose(report);
}

}  // namespace
