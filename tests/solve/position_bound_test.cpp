#include "solve/position_bound.h"

#include "common/csv.h"
#include "common/exact_state.h"
#include "common/goal.h"
#include "headless_core.h"
#include "level.h"
#include "player.h"
#include "search_fixture.h"
#include "solve/lower_bound.h"
#include "solve/search.h"
#include "solve/workers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using commontest::HeadlessCore;
using solvetest::goalsFor;
using solvetest::kTestMemory;

// A floor taller than the player, a step on it and a power-up beside the step: no frame can
// carry the player along a block.
Level steppedRoom() {
    return Level({{kSolidBlock, {0, 300, 600, 80}},
                  {kSolidBlock, {200, 240, 80, 60}},
                  {kPowerupKind, {400, 250, 20, 20}}},
                 600, SDL_Point{40, 150});
}

PositionBound boundOn(HeadlessCore& headless, const Level& level, int frames) {
    Workers workers(2);
    return provePositionBound(level, *headless.player, snapshot(*headless.player, level.spawn()),
                              frames, workers);
}

// Where a frame can carry the player into or along a block, the check fails and says where;
// where none can, it holds with the motion's own reach: 6 pixels across (4 before the
// power-up, whose top speed 250 sprinted gives 6, the game's 200 sprinted 4).
TEST(PositionBound, HoldsOnlyWhereNoFrameCarriesThePlayer) {
    HeadlessCore headless;
    const struct {
        const char* name;
        Level level;
        bool holds;
        const char* failure;  // the start of the check's statement
    } cases[] = {
        {"a tall floor with a step", steppedRoom(), true, ""},
        // The player enters the second floor from the gap, its span down the floor's, and a
        // pixel's fall then carries it along.
        {"floors as tall as the player",
         Level({{kSolidBlock, {0, 300, 300, 40}}, {kSolidBlock, {380, 300, 300, 40}}}, 680,
               SDL_Point{40, 150}),
         false, ""},
        // Pushed out of the right pillar's top corner into the floating block, which the frame
        // resolved first.
        {"level one", headless.core.levelOne(), false, "from (278, 320) moving (-6, 3)"},
    };
    for (const auto& c : cases) {
        const PositionBound bound = boundOn(headless, c.level, 60);
        EXPECT_EQ(bound.holds, c.holds) << c.name << ": " << bound.failure;
        EXPECT_EQ(bound.failure.rfind(c.failure, 0), 0u) << c.name << ": " << bound.failure;
        EXPECT_EQ(bound.failure.empty(), c.holds) << c.name;
        if (c.holds) {
            EXPECT_EQ(bound.across, 6) << c.name;
            EXPECT_EQ(bound.slowAcross, 4) << c.name;
            EXPECT_TRUE(bound.powerupLast) << c.name;
        }
    }
}

// A stop ends the check within a row of positions, with no bound: on level one, whose whole
// check takes seconds on two threads.
TEST(PositionBound, AStopEndsTheCheckWithinARow) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    std::atomic<bool> stop{false};
    Workers workers(2);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    const auto began = std::chrono::steady_clock::now();
    const PositionBound bound = provePositionBound(
        level, *headless.player, snapshot(*headless.player, level.spawn()), 275, workers, &stop);
    const auto took = std::chrono::steady_clock::now() - began;
    stopper.join();
    EXPECT_FALSE(bound.holds);
    EXPECT_EQ(bound.failure, "stopped before the check ended");
    EXPECT_LT(took, std::chrono::seconds(1)) << std::chrono::duration<double>(took).count();
}

const std::vector<std::string> kGoals = {
    "posX >= 300",
    "posX <= 10",
    "touch 2",
    "touch 3",
    "stand 2",
    "posY <= 200",
    "posY >= 261",
    "inside 420 200 60 100",
    "velX >= 150 and posX >= 250",
};

// With the bound in force the search finds what it finds without it, the same fewest frames
// and the same first script, from the spawn and from a powered start, and stores fewer states.
TEST(PositionBound, ChangesNothingTheSearchFinds) {
    HeadlessCore headless;
    const Level level = steppedRoom();
    const std::vector<Goal> goals = goalsFor(level, kGoals);
    Player powered = *headless.player;
    powered.spawnPending = false;
    powered.posX = 100;
    powered.posY = 260;
    powered.onGround = true;
    powered.powerTimer = 30;
    std::uint64_t with = 0;
    std::uint64_t without = 0;
    int found = 0;
    for (const Player* start : {&*headless.player, &powered}) {
        Workers workers(2);
        const PositionBound bound =
            provePositionBound(level, *start, snapshot(*start, level.spawn()), 26, workers);
        ASSERT_TRUE(bound.holds) << bound.failure;
        for (std::size_t g = 0; g < goals.size(); ++g) {
            SearchSetup setup;
            setup.core = &headless.core;
            setup.level = &level;
            setup.prototype = start;
            setup.start = snapshot(*start, level.spawn());
            setup.goals = {goals[g]};
            setup.maxFrames = 26;
            setup.maxBytes = kTestMemory;
            setup.threads = 2;
            const SearchResult plain = search(setup);
            setup.position = &bound;
            const SearchResult bounded = search(setup);
            EXPECT_EQ(bounded.answers[0].keys, plain.answers[0].keys) << kGoals[g];
            EXPECT_EQ(bounded.answers[0].found, plain.answers[0].found) << kGoals[g];
            EXPECT_EQ(bounded.end, plain.end) << kGoals[g];
            EXPECT_EQ(bounded.proven, plain.proven) << kGoals[g];
            with += bounded.states;
            without += plain.states;
            found += plain.answers[0].found ? 1 : 0;
        }
    }
    EXPECT_GT(found, 3);
    EXPECT_LT(with * 2, without);
}

// Over random play in the stepped room every state has the invariant, no frame moves the
// player further than the bound says, and no frame lowers the frames still needed by more
// than one (nor leaves more than one where the goal holds).
TEST(PositionBound, RandomPlayNeverBeatsIt) {
    HeadlessCore headless;
    const Level level = steppedRoom();
    const std::vector<Goal> goals = goalsFor(level, kGoals);
    std::mt19937 random(11);
    constexpr int kFrames = 400;
    const PositionBound bound = boundOn(headless, level, kFrames);
    ASSERT_TRUE(bound.holds) << bound.failure;
    for (int run = 0; run < 16; ++run) {
        const Player& player = *headless.player;
        StateStep step(headless.core, level, player);
        ExactState state = snapshot(player, level.spawn());
        unsigned keys = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            if (random() % 6 == 0) {
                keys = kSearchInputs[random() % kSearchInputCount];
            }
            step.play(state, keys);
            const ExactState next = snapshot(step.player, level.spawn());
            const FrameRow row = frameRow(frame, keys, step.player, step.camera);
            const std::string at =
                "run " + std::to_string(run) + ", frame " + std::to_string(frame);
            EXPECT_TRUE(hasInvariant(level, player, next)) << at;
            float velX;
            std::memcpy(&velX, &state.velXBits, sizeof velX);
            const bool slow = powerTimerOf(state) == 0 && std::fabs(velX) < bound.slowSpeed;
            EXPECT_LE(std::abs(next.posX - state.posX),
                      slow && powerTimerOf(next) == 0 ? bound.slowAcross : bound.across)
                << at;
            EXPECT_LE(state.posY - next.posY, bound.up) << at;
            EXPECT_LE(next.posY - state.posY, bound.down) << at;
            for (std::size_t g = 0; g < goals.size(); ++g) {
                const int before = framesNeeded(goals[g], state, player.motion, &bound);
                const int after = framesNeeded(goals[g], next, player.motion, &bound);
                if (goalHolds(goals[g], row)) {
                    EXPECT_LE(before, 1) << kGoals[g] << ", " << at;
                } else {
                    EXPECT_LE(before, after + 1) << kGoals[g] << ", " << at;
                }
            }
            state = next;
        }
    }
}

}  // namespace
