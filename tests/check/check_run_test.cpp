// The check on planted faults: parameters or a way of keeping states under which a property
// breaks, each found and shrunk to the shortest script, worked out by the model or by hand; the
// shrinking's results; and the same findings on any number of threads.

#include "check_run.h"
#include "judge.h"
#include "script.h"
#include "shrink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "check_cases.inc"

#include <string>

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

// At a gravity so high that the spawn fall passes the left ground strip in one frame, every
// run tunnels in the model's frame: its fewest frames, with no key held (the fewest keys) in
// one run (the fewest runs).
TEST(CheckPlanted, TunnelAtAHighGravityShrinksToTheSpawnFall) {
    const CheckSetup setup(levelOneForCheck(), withGravity(kTunnelGravity),
                           propertyBit(Property::kTunnel));
    const CheckResult result = runCheck(setup, smallPlan());
    const PropertyResult& tunnel = result.property[static_cast<int>(Property::kTunnel)];
    EXPECT_EQ(tunnel.failedRuns, 200);
    ASSERT_EQ(tunnel.findings.size(), 1u) << "every run shrinks to the same script";
    expectHolds(tunnel.findings[0].holds, oneRun(kTunnelFrame, 0));
    EXPECT_EQ(tunnel.findings[0].at.at.what,
              "the player went from (" + std::to_string(kTunnelFrom.x) + ", " +
                  std::to_string(kTunnelFrom.y) + ") to (" + std::to_string(kTunnelTo.x) + ", " +
                  std::to_string(kTunnelTo.y) + ") through block 4 (0, 440, 640, 40)");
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

}  // namespace
