#include "dt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float kCap = 0x1.333334p-3f;  // seconds, the float nearest 0.15

// Bit patterns, so that 0 and -0 or two NaNs are not taken for each other.
Uint32 bits(float value) {
    Uint32 out = 0;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

}  // namespace

namespace {

struct CounterCase {
    Uint64 count;
    float expected;
};

struct StepCase {
    const char* what;
    Uint64 prev;
    Uint64 last;
    Uint64 frequency;
    float expected;
};

// From the timer's model in tests/model: each count rounded from the exact integer to 24
// significant bits, ties to even, in integer arithmetic and not through a double (through a
// double 0x1000001000000001 would round twice and land on 2^60); the top bit set is a large
// positive value, never a negative one. The steps convert both readings and the frequency so,
// then take float differences and quotients; read as signed, the reading across the top bit
// would be negative and the step a large negative number.
#include "dt_cases.inc"

}  // namespace

TEST(DeltaTime, CounterToFloatRoundsTheExactValueOnce) {
    for (const CounterCase& c : kCounterCases) {
        EXPECT_EQ(bits(DeltaTime::counterToFloat(c.count)), bits(c.expected))
            << "count " << c.count << " gave " << DeltaTime::counterToFloat(c.count);
    }
}

// Two counter readings and a frequency, converted as getDt converts them, then stepped.
TEST(DeltaTime, StepFromCounterReadings) {
    for (const StepCase& c : kStepCases) {
        const float step =
            DeltaTime::step(DeltaTime::counterToFloat(c.prev), DeltaTime::counterToFloat(c.last),
                            DeltaTime::counterToFloat(c.frequency));
        EXPECT_EQ(bits(step), bits(c.expected)) << c.what << ": got " << step;
    }
}

TEST(DeltaTime, CapLetsItsOwnFloatThroughUnchanged) {
    struct Case {
        float ticks;
        float expected;
    };
    const Case cases[] = {
        {0x1.333334p-3f, 0x1.333334p-3f},  // exactly the cap: unchanged
        {0x1.333332p-3f, 0x1.333332p-3f},  // one float below
        {0x1.333336p-3f, 0x1.333334p-3f},  // one float above
        {1.0f, 0x1.333334p-3f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bits(DeltaTime::step(0.0f, c.ticks, 1.0f)), bits(c.expected))
            << "step of " << c.ticks;
    }
}

// The real counter: with a long uptime the float readings are coarse, so only the bounds
// and the bookkeeping are fixed.
TEST(DeltaTime, FirstGetDtMeasuresFromConstruction) {
    DeltaTime timer;
    const float constructed = timer.lastCount;
    const float dt = timer.getDt();
    EXPECT_EQ(bits(timer.prevCount), bits(constructed));
    EXPECT_GE(timer.lastCount, constructed);
    EXPECT_EQ(bits(timer.dt), bits(dt));
    EXPECT_EQ(bits(dt),
              bits(DeltaTime::step(timer.prevCount, timer.lastCount,
                                   DeltaTime::counterToFloat(SDL_GetPerformanceFrequency()))));
    EXPECT_GE(dt, 0.0f);
    EXPECT_LE(dt, kCap);
}

TEST(DeltaTime, LaterCallsMeasureFromThePreviousCall) {
    DeltaTime timer;
    timer.getDt();
    const float previous = timer.lastCount;
    timer.getDt();
    EXPECT_EQ(bits(timer.prevCount), bits(previous));
    EXPECT_GE(timer.dt, 0.0f);
    EXPECT_LE(timer.dt, kCap);
}
