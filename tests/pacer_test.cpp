#include "pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kPeriod = 0.016;    // seconds, the game's time step
constexpr double kTolerance = 1e-9;  // seconds, rounding of the fake clock's sums
constexpr int kFrames = 500;         // frames per stretch of a run
constexpr double kStall = 0.2;       // seconds, one present that hangs
constexpr double kRealSlack = 2.0;   // seconds, bound on ten real frames on a busy machine

// The game's loop against a clock that only moves when a present blocks or the pacer waits.
// The pacer starts with its deadline at the clock's reading, as its constructor does.
struct FakeLoop {
    double now = 0.0;
    double deadline = 0.0;

    // Presents (blocking `present` seconds), then waits as the pacer says; returns the wait.
    double frame(double present) {
        now += present;
        const FramePacer::Step step = FramePacer::next(deadline, now, kPeriod);
        deadline = step.deadline;
        now += step.wait;
        return step.wait;
    }
};

}  // namespace

// Period 1 and quarter steps keep every value exact.
TEST(FramePacer, DeadlineRule) {
    struct Case {
        const char* what;
        double deadline;
        double now;
        double nextDeadline;
        double wait;
    };
    const Case cases[] = {
        {"no time spent: a whole period", 0.0, 0.0, 1.0, 1.0},
        {"early", 0.0, 0.25, 1.0, 0.75},
        {"exactly on time", 0.0, 1.0, 1.0, 0.0},
        {"late by less than a period: catches up", 0.0, 1.5, 1.0, 0.0},
        {"late by exactly a period: still catches up", 0.0, 2.0, 1.0, 0.0},
        {"late by more than a period: starts from now", 0.0, 2.25, 2.25, 0.0},
        {"far behind", 4.0, 100.0, 100.0, 0.0},
    };
    for (const Case& c : cases) {
        const FramePacer::Step step = FramePacer::next(c.deadline, c.now, 1.0);
        EXPECT_EQ(step.deadline, c.nextDeadline) << c.what;
        EXPECT_EQ(step.wait, c.wait) << c.what;
    }
}

// Each present duration runs a stretch of frames, one stalled present, and a second stretch.
// After the stall the frames wait as before: the pacer resynchronises instead of running the
// missed frames back to back.
TEST(FramePacer, HoldsFramesToThePeriodAndResynchronisesAfterAStall) {
    struct Case {
        const char* what;
        double present;  // seconds each present blocks
        double wait;     // seconds the pacer should wait after each one
    };
    const Case cases[] = {
        {"60 Hz vsync: never waits", 0.0167, 0.0},
        {"144 Hz vsync: tops up to the period", 0.0069, 0.0091},
        {"no vsync: waits the whole period", 0.0, 0.016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLoop loop;
        std::vector<double> waits;
        for (int i = 0; i < kFrames; ++i) {
            waits.push_back(loop.frame(c.present));
        }
        const double beforeStall = loop.now;

        EXPECT_EQ(loop.frame(kStall), 0.0);
        EXPECT_NEAR(loop.deadline, beforeStall + kStall, kTolerance);
        const double afterStall = loop.now;

        for (int i = 0; i < kFrames; ++i) {
            waits.push_back(loop.frame(c.present));
        }
        for (size_t i = 0; i < waits.size(); ++i) {
            EXPECT_NEAR(waits[i], c.wait, kTolerance) << "frame " << i;
        }
        const double frameTime = c.present + c.wait;
        EXPECT_NEAR(beforeStall, kFrames * frameTime, kTolerance);
        EXPECT_NEAR(loop.now - afterStall, kFrames * frameTime, kTolerance);
    }
}

// The real clock, loosely: each wait ends at or after its deadline, and deadlines are at least
// a period apart, so ten frames with no work last at least ten periods.
TEST(FramePacer, WaitHoldsRealFramesToThePeriod) {
    const Uint64 start = SDL_GetPerformanceCounter();
    FramePacer pacer;
    for (int i = 0; i < 10; ++i) {
        pacer.wait();
    }
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    EXPECT_GE(elapsed, 10 * kPeriod);
    EXPECT_LT(elapsed, kRealSlack);
}
