// The check on planted faults: parameters or a way of keeping states under which a property
// breaks, each found and shrunk to the shortest script, worked out by the model or by hand; the
// shrinking's results; and the same findings on any number of threads.

#include "check/check_run.h"
#include "check/judge.h"
#include "check/parallel.h"
#include "check/shrink.h"
#include "common/key_state.h"
#include "common/script.h"
#include "entity.h"
#include "level.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "planted.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

MotionParams withGravity(int gravity) {
    MotionParams motion;
    motion.gravity = gravity;
    return motion;
}

CheckPlan smallPlan(int threads = 2) {
    CheckPlan plan;
    plan.runs = 200;
    plan.frames = 300;
    plan.seed = 7;
    plan.threads = threads;
    return plan;
}

Holds oneRun(std::int64_t frames, unsigned keys) {
    return Holds{Hold{frames, keys}};
}

void expectHolds(const Holds& actual, const Holds& expected) {
    EXPECT_EQ(holdLines(actual), holdLines(expected));
}

// A restore that forgets the sprint jump: the player keeps the one it had.
void restoreButTheSprintJump(Player& player, const ExactState& state) {
    const bool kept = player.sprintJump;
    restore(player, state);
    player.sprintJump = kept;
}

CheckLevel plantedLevel(const PlantedCase& planted) {
    if (planted.levelOne) {
        return levelOneForCheck();
    }
    std::vector<Level::Object> objects;
    for (const SDL_Rect& block : planted.blocks) {
        objects.push_back(Level::Object{kSolidBlock, block});
    }
    return checkLevel("a planted level", Level(objects, 1440, planted.spawn));
}

// Each planted fault breaks its property in every run or in some, and shrinks to the model's
// fewest frames with no key held (the fewest keys) in one run (the fewest runs): in these
// levels the keys cannot make the fault come sooner, and without them it comes then. The frame
// that breaks it starts and ends where the model says.
TEST(CheckPlanted, EachFaultShrinksToTheModelsShortestScript) {
    for (const PlantedCase& planted : kPlantedCases) {
        SCOPED_TRACE(planted.what);
        Property property{};
        ASSERT_TRUE(propertyByName(planted.property, property));
        const CheckSetup setup(plantedLevel(planted), withGravity(planted.gravity),
                               propertyBit(property));
        const CheckResult result = runCheck(setup, smallPlan());
        const PropertyResult& checked = result.property[static_cast<int>(property)];
        EXPECT_GT(checked.failedRuns, 0);
        ASSERT_FALSE(checked.findings.empty());
        const Finding& shortest = checked.findings[0];
        expectHolds(shortest.holds, oneRun(planted.frames, 0));
        const FrameFacts& last = shortest.at.last;
        EXPECT_EQ(last.prevX, planted.from.x);
        EXPECT_EQ(last.prevY, planted.from.y);
        EXPECT_EQ(last.posX, planted.to.x);
        EXPECT_EQ(last.posY, planted.to.y);
        if (planted.block > 0) {
            ASSERT_GE(shortest.at.at.block, 0);
            EXPECT_EQ(setup.level.blocks[static_cast<std::size_t>(shortest.at.at.block)].number,
                      planted.block);
        }
    }
}

// The order is the fault: with the strip resolved after the floor, the strip's own push-back
// puts the spawn fall on top of it, and it stays there.
TEST(CheckPlanted, TheStripResolvedAfterTheFloorHoldsTheSpawnFall) {
    const PlantedCase& strip = kPlantedCases[1];
    ASSERT_STREQ(strip.property, "inside");
    const std::vector<Level::Object> objects = {{kSolidBlock, strip.blocks[1]},
                                                {kSolidBlock, strip.blocks[0]}};
    const CheckSetup setup(checkLevel("floor first", Level(objects, 1440, strip.spawn)),
                           withGravity(strip.gravity), propertyBit(Property::kInside));
    Judge judge(setup);
    EXPECT_EQ(judge.firstBreak(oneRun(4 * strip.frames, 0), Property::kInside), 0);
}

// Rewound into a player whose sprint jump is set, a restore that forgets the sprint jump
// plays the first frame of the spawn fall at the sprint multiplier: rewinding before frame 1
// differs at frame 1, in sprinting and sprintJump.
TEST(CheckPlanted, RewindThatForgetsTheSprintJumpShrinksToOneFrame) {
    StateKeeping forgetful;
    forgetful.restore = restoreButTheSprintJump;
    const CheckSetup setup(levelOneForCheck(), MotionParams{}, propertyBit(Property::kRewind),
                           forgetful);
    const CheckResult result = runCheck(setup, smallPlan());
    const PropertyResult& rewind = result.property[static_cast<int>(Property::kRewind)];
    EXPECT_GT(rewind.failedRuns, 0);
    ASSERT_FALSE(rewind.findings.empty());
    expectHolds(rewind.findings[0].holds, oneRun(1, 0));
    EXPECT_EQ(rewind.findings[0].at.at.what,
              "restored after frame 0, frame 1 differs: sprinting 1 (as played: 0) sprintJump 1 "
              "(as played: 0)");
}

// With the exact state itself nothing rewinds differently.
TEST(CheckPlanted, TheExactStateRewindsEveryRun) {
    const CheckSetup setup(levelOneForCheck(), MotionParams{}, propertyBit(Property::kRewind));
    const CheckResult result = runCheck(setup, smallPlan());
    EXPECT_EQ(result.property[static_cast<int>(Property::kRewind)].failedRuns, 0);
}

// A clean level: one floor block at level one's ground height, 80 pixels tall and two billion
// wide, with the game's values. Every property holds, and why:
// - inside: the push-back leaves the player overlapping only a block it covers from an edge,
//   40 pixels tall or less, or one it meets from the side; this block is 80 tall, and its ends
//   lie farther than any run can walk;
// - tunnel: the spawn fall reaches the floor at 12 pixels a frame, far below 40 + 80;
// - ground and ceiling: with one block, its contact test is the last thing that moves the
//   player in a frame, and there is nothing above;
// - rewind: the exact state holds all the next frame reads;
// - bounds: the half-steps of the push-back overshoot the start only against a block the
//   player already touched at the start of the frame, and on this floor a player that touches
//   it stands on it and does not sink.
TEST(CheckClean, OneWideThickFloorKeepsEveryProperty) {
    const std::vector<Level::Object> floor = {
        {kSolidBlock, SDL_Rect{-1000000000, 440, 2000000000, 80}}};
    const CheckSetup setup(checkLevel("a floor", Level(floor, 1440, SDL_Point{100, 100})),
                           MotionParams{}, kAllProperties);
    CheckPlan plan = smallPlan();
    plan.runs = 2000;
    plan.depth = 2;
    const CheckResult result = runCheck(setup, plan);
    for (int p = 0; p < kPropertyCount; ++p) {
        const PropertyResult& property = result.property[p];
        EXPECT_FALSE(property.failed()) << propertyName(static_cast<Property>(p));
        EXPECT_GT(property.frames, 0);
    }
}

// Every finding breaks its property at its last frame, and no frame less of any run does.
void expectShrunkAndFailing(const CheckSetup& setup, const CheckResult& result) {
    Judge judge(setup);
    for (int p = 0; p < kPropertyCount; ++p) {
        const Property property = static_cast<Property>(p);
        for (const Finding& finding : result.property[p].findings) {
            const std::string script = holdLines(finding.holds);
            EXPECT_EQ(judge.firstBreak(finding.holds, property), framesOf(finding.holds))
                << propertyName(property) << "\n"
                << script;
            for (std::size_t i = 0; i < finding.holds.size(); ++i) {
                Holds shorter = finding.holds;
                --shorter[i].count;
                EXPECT_EQ(judge.firstBreak(joined(shorter), property), 0)
                    << propertyName(property) << ", a frame less of run " << i + 1 << "\n"
                    << script;
            }
        }
    }
}

// At a gravity where the fall sinks a frame into the ground, the push-back throws the player
// around: inside, tunnel and bounds break in many runs, in many ways.
constexpr int kRoughGravity = 100000;  // pixels per second squared

TEST(CheckShrinking, EndsWithScriptsThatBreakAtTheirLastFrame) {
    const CheckSetup setup(levelOneForCheck(), withGravity(kRoughGravity), kAllProperties);
    const CheckResult result = runCheck(setup, smallPlan());
    for (const Property property : {Property::kInside, Property::kTunnel, Property::kBounds}) {
        EXPECT_FALSE(result.property[static_cast<int>(property)].findings.empty())
            << propertyName(property);
    }
    expectShrunkAndFailing(setup, result);
}

TEST(CheckShrinking, LeavesAScriptThatBreaksNothingAsItWas) {
    const CheckSetup setup(levelOneForCheck(), MotionParams{}, kAllProperties);
    Judge judge(setup);
    const Holds calm{Hold{60, 0}, Hold{30, kKeyRight}};
    expectHolds(shrink(judge, Property::kInside, calm), calm);
}

void expectSameResults(const CheckResult& a, const CheckResult& b) {
    EXPECT_EQ(a.searchStates, b.searchStates);
    for (int p = 0; p < kPropertyCount; ++p) {
        const PropertyResult& x = a.property[p];
        const PropertyResult& y = b.property[p];
        const std::string name(propertyName(static_cast<Property>(p)));
        EXPECT_EQ(x.frames, y.frames) << name;
        EXPECT_EQ(x.failedRuns, y.failedRuns) << name;
        EXPECT_EQ(x.searchFrames, y.searchFrames) << name;
        EXPECT_EQ(x.searchFailed, y.searchFailed) << name;
        ASSERT_EQ(x.findings.size(), y.findings.size()) << name;
        for (std::size_t i = 0; i < x.findings.size(); ++i) {
            EXPECT_EQ(holdLines(x.findings[i].holds), holdLines(y.findings[i].holds)) << name;
            EXPECT_EQ(x.findings[i].at.at.what, y.findings[i].at.at.what) << name;
        }
    }
}

TEST(CheckThreads, OneAndEightFindTheSame) {
    const CheckSetup setup(levelOneForCheck(), withGravity(kRoughGravity), kAllProperties);
    CheckPlan one = smallPlan(1);
    one.depth = 2;
    CheckPlan eight = one;
    eight.threads = 8;
    const CheckResult a = runCheck(setup, one);
    const CheckResult b = runCheck(setup, eight);
    EXPECT_GT(a.property[static_cast<int>(Property::kInside)].searchFailed, 0);
    expectSameResults(a, b);
}

// The ledge level, as levels/ledge.tmj draws it: the floor first, then the one-pixel ledge, the
// one-pixel post and the two ledges over each other.
Level ledgeLevel() {
    return Level({{kSolidBlock, SDL_Rect{0, 440, 1440, 40}},
                  {kSolidBlock, SDL_Rect{240, 360, 120, 1}},
                  {kSolidBlock, SDL_Rect{520, 320, 1, 120}},
                  {kSolidBlock, SDL_Rect{640, 300, 200, 1}},
                  {kSolidBlock, SDL_Rect{640, 220, 200, 1}}},
                 1440, SDL_Point{260, 200});
}

// A finding whose script broke another property in the frames before its last says it follows
// from that break. By hand, from the replay tool's trace of each script: the bounds findings on
// the ledges end just after frames inside a one-pixel ledge, the player's 40 rows and columns
// overlapping it by one (frame 88 at (201, 360) against (240, 360, 120, 1); frames 173 to 187
// at x 601 to 610, y 300 against (640, 300, 200, 1)); the jump against the post breaks nothing
// before it.
TEST(CheckFindings, AFindingAfterAnotherBreakIsItsConsequence) {
    const CheckSetup setup(checkLevel("ledge.tmj", ledgeLevel()), MotionParams{}, kAllProperties);
    Judge judge(setup);
    constexpr unsigned L = kKeyLeft, R = kKeyRight, J = kKeyJump, S = kKeySprint;
    const struct {
        Holds holds;
        Property property;
        const char* after;  // how the description ends
    } cases[] = {
        {{{41, L}, {30, R}, {4, R | S}, {10, R | J | S}, {4, 0}},
         Property::kBounds,
         "0 down; a consequence of inside at frame 88"},
        {{{66, R | S}, {31, J}, {43, R}, {13, 0}, {35, R | J}},
         Property::kBounds,
         "0 down; a consequence of inside at frames 173 to 187"},
        {{{83, R}, {1, R | J}}, Property::kGround, "(0, 440, 1440, 40) with onGround clear"},
    };
    for (const auto& c : cases) {
        const std::string script = holdLines(c.holds);
        ASSERT_EQ(judge.firstBreak(c.holds, c.property), framesOf(c.holds)) << script;
        const std::string what = judge.describe(c.holds, c.property).at.what;
        EXPECT_GE(what.size(), std::strlen(c.after)) << script;
        EXPECT_EQ(what.substr(what.size() - std::min(what.size(), std::strlen(c.after))), c.after)
            << script << what;
    }
}

// Running out of memory on a worker thread reaches the caller, which ends the tool with one
// line, where an exception left in a thread aborts the process; the other threads start no
// block after it.
TEST(CheckThreads, WhatAWorkerThrowsIsThrownToTheCaller) {
    for (const int thrower : {0, 3}) {
        std::atomic<std::int64_t> blocks{0};
        EXPECT_THROW(inParallel(4, 1000000, 1,
                                [&](int thread, std::int64_t, std::int64_t) {
                                    ++blocks;
                                    if (thread == thrower) {
                                        throw std::bad_alloc();
                                    }
                                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                                }),
                     std::bad_alloc)
            << thrower;
        EXPECT_LT(blocks.load(), 1000000) << thrower;
    }
}

}  // namespace
