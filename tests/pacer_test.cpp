#include "pacer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace {

constexpr double kPeriod = 0.016;    // seconds, the game's time step
constexpr double kTolerance = 1e-9;  // seconds, rounding of the fake clock's sums
constexpr int kFrames = 500;         // frames per stretch of a run
constexpr double kStall = 0.2;       // seconds, one present that hangs
constexpr double kRealSlack = 2.0;   // seconds, bound on ten real frames on a busy machine
constexpr int kRealFrames = 10;      // frames of the real-clock tests
constexpr int kSignals = 20;         // signals sent during the real sleeps
constexpr auto kSignalGap = std::chrono::milliseconds(3);
constexpr double kSignalGapSeconds = 0.003;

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
    const FramePacer::Clock system = FramePacer::systemClock();
    const double start = system.now();
    FramePacer pacer;
    for (int i = 0; i < kRealFrames; ++i) {
        pacer.wait();
    }
    const double elapsed = system.now() - start;
    EXPECT_GE(elapsed, kRealFrames * kPeriod);
    EXPECT_LT(elapsed, kRealSlack);
}

namespace {

// A clock that moves only when the pacer sleeps (to exactly the deadline it asks for) or a
// test adds the frame's work; it counts every reading and every sleep.
struct FakeClock {
    static double now;
    static int reads;
    static std::vector<double> sleeps;

    static double read() {
        ++reads;
        return now;
    }
    static void sleepUntil(double deadline) {
        sleeps.push_back(deadline);
        now = deadline;
    }
    static FramePacer::Clock clock() { return FramePacer::Clock{read, sleepUntil}; }
};
double FakeClock::now = 0.0;
int FakeClock::reads = 0;
std::vector<double> FakeClock::sleeps;

// One frame after the pacer's start, taking `work` seconds: the pacer reads the clock once and
// sleeps at most once, to exactly the deadline, never polling the clock.
TEST(FramePacer, SleepsOnceToTheDeadlineWithoutPolling) {
    constexpr double kStart = 1000.0;    // seconds on the fake clock
    const double step = double{0.016f};  // the game's time step, widened
    struct Case {
        const char* what;
        double work;          // seconds the frame took
        bool sleeps;          // whether the pacer sleeps
        double nextDeadline;  // seconds
    };
    const Case cases[] = {
        {"early", 0.004, true, kStart + step},
        {"no work at all", 0.0, true, kStart + step},
        {"exactly on time", step, false, kStart + step},
        {"late by less than a period", 0.025, false, kStart + step},
        {"late by more than a period", 0.040, false, kStart + 0.040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock::now = kStart;
        FramePacer pacer(FakeClock::clock());
        EXPECT_EQ(pacer.deadline, kStart);
        FakeClock::now += c.work;
        FakeClock::reads = 0;
        FakeClock::sleeps.clear();
        pacer.wait();
        EXPECT_EQ(FakeClock::reads, 1);
        EXPECT_EQ(pacer.deadline, c.nextDeadline);
        if (c.sleeps) {
            EXPECT_EQ(FakeClock::sleeps, std::vector<double>{c.nextDeadline});
        } else {
            EXPECT_TRUE(FakeClock::sleeps.empty());
        }
    }
}

// Real sleeps on the system clock end at or after their deadline; no upper bound, since the
// machine may be loaded.
TEST(FramePacer, RealWaitEndsNoEarlierThanItsDeadline) {
    const FramePacer::Clock system = FramePacer::systemClock();
    FramePacer pacer;
    for (int i = 0; i < kRealFrames; ++i) {
        pacer.wait();
        EXPECT_GE(system.now(), pacer.deadline) << "frame " << i;
    }
}

volatile sig_atomic_t interruptions = 0;
void countInterruption(int /*signal*/) {
    interruptions = interruptions + 1;
}

// Signals during the sleep (a handler without SA_RESTART, so the sleep is interrupted) do not
// end it early: it is taken up again until the deadline.
TEST(FramePacer, SleepInterruptedBySignalsStillReachesTheDeadline) {
    struct sigaction action {};
    action.sa_handler = countInterruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
    const pthread_t waiter = pthread_self();
    const FramePacer::Clock system = FramePacer::systemClock();

    FramePacer pacer;
    interruptions = 0;
    std::thread interrupter([waiter] {
        for (int i = 0; i < kSignals; ++i) {
            std::this_thread::sleep_for(kSignalGap);
            pthread_kill(waiter, SIGUSR1);
        }
    });
    const double start = system.now();
    while (system.now() - start < kSignals * kSignalGapSeconds * 2) {
        pacer.wait();
        EXPECT_GE(system.now(), pacer.deadline);
    }
    interrupter.join();
    EXPECT_GT(interruptions, 0);
    signal(SIGUSR1, SIG_DFL);
}

}  // namespace
