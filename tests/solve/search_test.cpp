#include "solve/search.h"
#include "camera.h"
#include "common/csv.h"
#include "common/exact_state.h"
#include "common/goal.h"
#include "common/key_state.h"
#include "core.h"
#include "headless_core.h"
#include "level.h"
#include "player.h"
#include "search_fixture.h"
#include "solve/beam.h"
#include "solve/lower_bound.h"
#include "solve/state_table.h"
#include "solve/workers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using commontest::HeadlessCore;
using solvetest::goalsFor;
using solvetest::kTestMemory;

// A small room: a floor, a step on it, a low ceiling over its left end and a power-up.
Level smallRoom() {
    return Level({{kSolidBlock, {0, 200, 400, 40}},
                  {kSolidBlock, {160, 160, 40, 40}},
                  {kSolidBlock, {0, 100, 80, 20}},
                  {kPowerupKind, {240, 150, 20, 20}}},
                 400, SDL_Point{40, 150});
}

struct Found {
    int frames = 0;  // 0: not within the depth
    std::vector<unsigned> keys;
};

// Every input sequence of up to `depth` frames, depth first in the search's order of inputs,
// each frame played by the game's own step on copies of the player and the camera; for each
// goal, the first sequence of the fewest frames whose last frame ends with the goal holding.
class BruteForce {
  public:
    BruteForce(Core& core, const Level& level, const std::vector<Goal>& goals, int depth)
        : core(core), level(level), goals(goals), depth(depth), found(goals.size()) {}

    std::vector<Found> run(const Player& player) {
        Camera camera(level.width(), core.screenWidth);
        descend(player, camera);
        return found;
    }

  private:
    Core& core;
    const Level& level;
    const std::vector<Goal>& goals;
    int depth;
    std::vector<Found> found;
    std::vector<unsigned> keys;

    void descend(const Player& player, const Camera& camera) {
        if (static_cast<int>(keys.size()) == depth) {
            return;
        }
        for (const unsigned input : kSearchInputs) {
            Player next = player;
            Camera nextCamera = camera;
            Uint8 held[SDL_NUM_SCANCODES] = {};
            holdKeys(held, input);
            core.levelStep(level, next, nextCamera, held);
            keys.push_back(input);
            const FrameRow row =
                frameRow(static_cast<std::int64_t>(keys.size()), input, next, nextCamera);
            for (std::size_t g = 0; g < goals.size(); ++g) {
                const int frames = static_cast<int>(keys.size());
                if ((found[g].frames == 0 || frames < found[g].frames) &&
                    goalHolds(goals[g], row)) {
                    found[g] = Found{frames, keys};
                }
            }
            descend(next, nextCamera);
            keys.pop_back();
        }
    }
};

SearchSetup setupFor(HeadlessCore& headless, const Level& level, const Player& start,
                     const std::vector<Goal>& goals, int maxFrames, int threads) {
    SearchSetup setup;
    setup.core = &headless.core;
    setup.level = &level;
    setup.prototype = &start;
    setup.start = snapshot(start, level.spawn());
    setup.goals = goals;
    setup.maxFrames = maxFrames;
    setup.maxBytes = kTestMemory;
    setup.threads = threads;
    return setup;
}

SearchResult searchFor(HeadlessCore& headless, const Level& level, const Player& start,
                       const std::vector<Goal>& goals, int maxFrames, int threads,
                       bool prune = true) {
    SearchSetup setup = setupFor(headless, level, start, goals, maxFrames, threads);
    setup.prune = prune;
    return search(setup);
}

struct Start {
    const char* name;
    int posX;
    int posY;
    float velX;
    float velY;
    bool onGround;
    bool sprintJump;
    int powerTimer;
    int depth;
};

Player startPlayer(const Player& prototype, const Start& start) {
    Player player = prototype;
    player.spawnPending = start.name == std::string("spawn");
    player.posX = start.posX;
    player.posY = start.posY;
    player.velX = start.velX;
    player.velY = start.velY;
    player.onGround = start.onGround;
    player.sprintJump = start.sprintJump;
    player.powerTimer = start.powerTimer;
    return player;
}

const Start kStarts[] = {
    {"spawn", 0, 0, 0.0f, 0.0f, false, false, 0, 6},
    {"standing under the ceiling", 30, 160, 0.0f, 0.0f, true, false, 0, 5},
    {"running at the step", 112, 160, 200.0f, 0.0f, true, false, 0, 5},
    {"sprint-jumping over the step", 150, 110, 200.0f, 300.0f, false, true, 0, 5},
    {"powered beside the power-up", 196, 160, 250.0f, 0.0f, true, false, 3, 5},
    {"falling fast onto the floor", 300, 140, -120.0f, -900.0f, false, false, 0, 5},
};

const std::vector<std::string> kGoals = {
    "posX >= 118",
    "posX <= 25",
    "velY > 0",
    "hitCeiling == 1",
    "touch 2",
    "stand 2",
    "touch 4",
    "powerTimer == 0",
    "sprinting == 1 and posX >= 113",
    "onGround == 0",
    "velX <= -20",
    "inside 200 100 100 100",
    "velY < -500",
    "posY <= 150 and touch 2",
    "onGround == 1 and velX == 0",
};

// The search against every input sequence of up to 5 frames (6 from the spawn: 3,257,436
// frames), from six starts, for
// fifteen goals: the same fewest frames, and the same first script among those.
TEST(Search, FindsWhatEveryInputSequenceFinds) {
    HeadlessCore headless;
    const Level level = smallRoom();
    const std::vector<Goal> goals = goalsFor(level, kGoals);
    int reached = 0;
    for (const Start& start : kStarts) {
        const Player player = startPlayer(*headless.player, start);
        const std::vector<Found> expected =
            BruteForce(headless.core, level, goals, start.depth).run(player);
        const SearchResult result = searchFor(headless, level, player, goals, start.depth, 2);
        for (std::size_t g = 0; g < goals.size(); ++g) {
            const GoalAnswer& answer = result.answers[g];
            EXPECT_EQ(answer.found, expected[g].frames != 0) << start.name << ": " << kGoals[g];
            EXPECT_EQ(answer.keys, expected[g].keys) << start.name << ": " << kGoals[g];
            reached += answer.found ? 1 : 0;
        }
    }
    // The cases mean something only if some goals are reached and some are not.
    EXPECT_GT(reached, 30);
    EXPECT_LT(reached, static_cast<int>(std::size(kStarts) * kGoals.size()));
}

// The quick search's scripts play to their goal at their last frame, are never shorter than
// the fewest, and are the same for any number of threads; the proof bounded by them gives the
// same first script as the search without them.
TEST(Search, AQuickScriptChangesNothingTheProofGives) {
    HeadlessCore headless;
    const Level level = smallRoom();
    const std::vector<Goal> goals = goalsFor(level, kGoals);
    int quick = 0;
    for (const Start& start : kStarts) {
        const Player player = startPlayer(*headless.player, start);
        SearchSetup setup = setupFor(headless, level, player, goals, start.depth + 2, 3);
        const SearchResult full = search(setup);
        const std::vector<GoalAnswer> found = beamSearch(setup, nullptr, nullptr);
        setup.threads = 1;
        const std::vector<GoalAnswer> alone = beamSearch(setup, nullptr, nullptr);
        for (std::size_t g = 0; g < goals.size(); ++g) {
            const std::string name = std::string(start.name) + ": " + kGoals[g];
            EXPECT_EQ(found[g].keys, alone[g].keys) << name;
            setup.goalFrames.push_back(static_cast<int>(found[g].keys.size()));
            if (!found[g].found) {
                continue;
            }
            ++quick;
            ASSERT_TRUE(full.answers[g].found) << name;
            EXPECT_GE(found[g].keys.size(), full.answers[g].keys.size()) << name;
            StateStep step(headless.core, level, player);
            ExactState state = setup.start;
            for (std::size_t frame = 0; frame < found[g].keys.size(); ++frame) {
                step.play(state, found[g].keys[frame]);
                state = snapshot(step.player, level.spawn());
                const FrameRow row = frameRow(static_cast<std::int64_t>(frame + 1),
                                              found[g].keys[frame], step.player, step.camera);
                EXPECT_EQ(goalHolds(goals[g], row), frame + 1 == found[g].keys.size()) << name;
            }
        }
        setup.threads = 2;
        const SearchResult bounded = search(setup);
        for (std::size_t g = 0; g < goals.size(); ++g) {
            EXPECT_EQ(bounded.answers[g].keys, full.answers[g].keys)
                << start.name << ": " << kGoals[g];
        }
    }
    EXPECT_GT(quick, 30);
}

// The lower bound only drops states that cannot reach a goal in time: the same answers with
// it and without it, with fewer states stored where it can tell.
TEST(Search, PruningChangesNothingButTheStatesStored) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    Player powered = *headless.player;
    powered.spawnPending = false;
    powered.posX = 100;
    powered.posY = 400;
    powered.onGround = true;
    powered.powerTimer = 360;
    const struct {
        const char* goal;
        const Player& start;
        int maxFrames;
        bool prunes;
    } cases[] = {
        {"velY <= -800", *headless.player, 40, true},  // 63 frames of fall away
        {"powerTimer <= 300", powered, 8, true},       // 60 frames away
        // Reached in exactly the frames allowed: the bound drops what cannot make it.
        {"velX >= 180 and posX >= 150", *headless.player, 26, false},
        {"velX >= 150 and posY >= 250", *headless.player, 43, false},
    };
    for (const auto& c : cases) {
        const std::vector<Goal> goals = goalsFor(level, {c.goal});
        const SearchResult pruned =
            searchFor(headless, level, c.start, goals, c.maxFrames, 4, true);
        const SearchResult full = searchFor(headless, level, c.start, goals, c.maxFrames, 4, false);
        EXPECT_EQ(pruned.answers[0].found, full.answers[0].found) << c.goal;
        EXPECT_EQ(pruned.answers[0].keys, full.answers[0].keys) << c.goal;
        EXPECT_EQ(pruned.end, full.end) << c.goal;
        EXPECT_EQ(pruned.proven, full.proven) << c.goal;
        if (c.prunes) {
            EXPECT_LT(pruned.states * 2, full.states) << c.goal;
        } else {
            EXPECT_LE(pruned.states, full.states) << c.goal;
        }
    }
}

// A packed record gives back every bit of the states it can hold: positions at the ends of its
// range, every timer and flag bit it keeps, velocities of any bits (-0, NaN); and a state held
// is found again, packed as it was stored.
TEST(StateTable, APackedRecordKeepsEveryBit) {
    const std::int32_t low = -(1 << 23);
    const std::int32_t high = (1 << 23) - 1;
    const std::vector<ExactState> states = {
        {0, 0, 0, 0, 0},
        {low, high, 0x80000000u, 0x7fc00001u, 0xffffu},
        {high, low, 0xffffffffu, 0x00000001u, 0x8000u},
        {-1, -2, 0x3f800000u, 0xbf800000u, 360u << kTimerShift | kStateOnGround},
        {123456, -654321, 0x43480000u, 0xc3fa0000u, kStateSprintJump | kStateHitCeiling},
    };
    EXPECT_TRUE(StateTable::fitsPacked(low, high, 0xffffu));
    EXPECT_FALSE(StateTable::fitsPacked(low - 1, high, 0xffffu));
    EXPECT_FALSE(StateTable::fitsPacked(low, std::int64_t{high} + 1, 0xffffu));
    EXPECT_FALSE(StateTable::fitsPacked(low, high, 0x10000u));
    Workers workers(1);
    StateTable table(std::uint64_t{1} << 20, states[0], true);
    ASSERT_TRUE(table.makeRoom(states.size(), workers));
    StateTable::Spare spare;
    for (std::size_t i = 1; i < states.size(); ++i) {
        table.insert(states[i], i, spare);
    }
    table.insert(states[2], 9, spare);  // held already
    table.release(spare);
    ASSERT_EQ(table.newCount(), states.size() - 1);
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(table.state(i), states[i]) << i;
    }
}

// Packed or whole, the search stores the same states and gives the same scripts; packed, each
// state costs about four bytes less.
TEST(Search, PackedStatesChangeNothingButTheMemory) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    for (const char* goal : {"posX >= 200", "touch 3", "velY <= -500"}) {
        const std::vector<Goal> goals = goalsFor(level, {goal});
        SearchSetup setup = setupFor(headless, level, *headless.player, goals, 45, 4);
        const SearchResult packed = search(setup);
        setup.packStates = false;
        const SearchResult whole = search(setup);
        EXPECT_EQ(packed.answers[0].keys, whole.answers[0].keys) << goal;
        EXPECT_EQ(packed.answers[0].found, whole.answers[0].found) << goal;
        EXPECT_EQ(packed.states, whole.states) << goal;
        EXPECT_EQ(packed.proven, whole.proven) << goal;
        // Less by about 4 bytes a state: the places spares took and left, and when the hash
        // table grew, differ a little from run to run.
        EXPECT_LE(packed.peakBytes + 3 * packed.states, whole.peakBytes) << goal;
    }
}

// What a job throws on one of the threads (running out of memory) is thrown again on the
// caller once they have all returned, and the threads run the next job as before.
TEST(Workers, WhatAJobThrowsIsThrownToTheCaller) {
    Workers workers(4);
    for (const int thrower : {0, 3}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(workers.run(
                         [&](int thread) {
                             ++ran;
                             if (thread == thrower) {
                                 throw std::bad_alloc();
                             }
                         },
                         [] {}, std::chrono::milliseconds(1000)),
                     std::bad_alloc)
            << thrower;
        EXPECT_EQ(ran.load(), 4) << thrower;
    }
    std::atomic<int> ran{0};
    workers.run([&](int) { ++ran; }, [] {}, std::chrono::milliseconds(1000));
    EXPECT_EQ(ran.load(), 4);
}

TEST(Search, EveryThreadCountGivesTheSameScript) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    const std::vector<Goal> goals = goalsFor(level, {"posX >= 200"});
    const SearchResult one = searchFor(headless, level, *headless.player, goals, 100, 1);
    ASSERT_TRUE(one.answers[0].found);
    EXPECT_EQ(one.answers[0].keys.size(), 43u);
    for (const int threads : {2, 8}) {
        const SearchResult other =
            searchFor(headless, level, *headless.player, goals, 100, threads);
        EXPECT_EQ(other.answers[0].keys, one.answers[0].keys) << threads;
        EXPECT_EQ(other.states, one.states) << threads;
    }
}

// The bound is sound if no frame lowers it by more than one and it is 0 where the goal holds:
// checked over random play on level one, with the game's parameters and changed ones.
TEST(LowerBound, NoFrameLowersItByMoreThanOne) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    const std::vector<std::string> texts = {
        "velX >= 250",      "velX > 100",       "velX <= -200",
        "velX == 0",        "velY <= -700",     "velY < 0",
        "velY >= 600",      "powerTimer <= 10", "powerTimer == 0",
        "powerTimer > 200", "powerTimer < 1.5", "velX >= 199.5 and velY <= -100"};
    const std::vector<Goal> goals = goalsFor(level, texts);
    std::mt19937 random(7);
    for (int run = 0; run < 12; ++run) {
        Player player = *headless.player;
        if (run % 3 == 1) {
            player.motion.gravity = 2000;
            player.motion.poweredJumpSpeed = 900;
        } else if (run % 3 == 2) {
            player.motion.accelFactor = 9;
            player.motion.powerupFrames = 40;
        }
        StateStep step(headless.core, level, player);
        ExactState state = snapshot(player, level.spawn());
        unsigned keys = 0;
        for (int frame = 1; frame <= 600; ++frame) {
            if (random() % 8 == 0) {
                keys = kSearchInputs[random() % kSearchInputCount];
            }
            step.play(state, keys);
            const ExactState next = snapshot(step.player, level.spawn());
            const FrameRow row = frameRow(frame, keys, step.player, step.camera);
            for (std::size_t g = 0; g < goals.size(); ++g) {
                const int before = framesNeeded(goals[g], state, player.motion);
                const int after = framesNeeded(goals[g], next, player.motion);
                if (goalHolds(goals[g], row)) {
                    EXPECT_LE(before, 1) << texts[g] << ", run " << run << ", frame " << frame;
                } else {
                    EXPECT_LE(before, after + 1)
                        << texts[g] << ", run " << run << ", frame " << frame;
                }
            }
            state = next;
        }
    }
}

}  // namespace
