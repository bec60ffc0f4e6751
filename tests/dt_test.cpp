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

// Expected floats were rounded from the exact integers by hand-written integer arithmetic
// (round to 24 significant bits, ties to even), not through a double.
TEST(DeltaTime, CounterToFloatRoundsTheExactValueOnce) {
    struct Case {
        Uint64 count;
        float expected;
    };
    const Case cases[] = {
        {0, 0.0f},
        {1, 0x1p0f},
        {16777216, 0x1p24f},
        {16777217, 0x1p24f},         // tie, the even neighbour is below
        {16777219, 0x1.000004p24f},  // tie, the even neighbour is above
        {123456789, 0x1.d6f346p26f},
        {1000000000, 0x1.dcd65p29f},  // a nanosecond counter's frequency, exact
        {5016666667, 0x1.2b0442p32f},
        // Through a double this would round twice and land on 2^60.
        {0x1000001000000001, 0x1.000002p60f},
        // The top bit set: large positive values, never negative ones.
        {0x8000000000000000, 0x1p63f},
        {0x8000008000000000, 0x1p63f},  // tie, to even
        {0x8000008000000001, 0x1.000002p63f},
        {0xffffff7fffffffff, 0x1.fffffep63f},
        {0xffffffffffffffff, 0x1p64f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bits(DeltaTime::counterToFloat(c.count)), bits(c.expected))
            << "count " << c.count << " gave " << DeltaTime::counterToFloat(c.count);
    }
}

// Two counter readings and a frequency, converted as getDt converts them, then stepped.
TEST(DeltaTime, StepFromCounterReadings) {
    struct Case {
        const char* what;
        Uint64 prev;
        Uint64 last;
        Uint64 frequency;
        float expected;
    };
    const Case cases[] = {
        {"a 60 Hz frame from zero", 0, 16666667, 1000000000, 0x1.111112p-6f},
        {"both readings rounded at 5 s", 5000000000, 5016666667, 1000000000, 0x1.1110e4p-6f},
        {"a 144 Hz frame, 10 MHz counter", 123456789, 123526233, 10000000, 0x1.c714fcp-8f},
        {"same float at 2^40", 0x10000000000, 0x10000000000 + 30000, 1000000000, 0.0f},
        {"one float step at 2^40", 0x10000000000, 0x10000000000 + 100000, 1000000000,
         0x1.12e0bep-13f},
        {"a 60 Hz frame at 2^40, coarse", 0x10000000000, 0x10000000000 + 16666667, 1000000000,
         0x1.10bafep-6f},
        {"0.2 s, capped", 0, 200000000, 1000000000, kCap},
        {"0.15 s rounds to the cap", 0, 150000000, 1000000000, kCap},
        // Read as signed, `last` would be negative and the step a large negative number.
        {"across the top bit", 0x7fffff8000000000, 0x8000010000000000, 1000000000, kCap},
    };
    for (const Case& c : cases) {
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
