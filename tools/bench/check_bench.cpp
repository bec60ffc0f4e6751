// The property check's cost per frame judged: a default check's runs on level one with every
// property on (the frame itself, the properties against the level's blocks, the bounds, the
// rewound frames played again), one after another on one thread.

#include "bench/check_bench.h"

#include "check/check_run.h"
#include "check/judge.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

constexpr std::int64_t kRunsCycled = 64;  // the default check's first runs, played in turn

namespace {

void checkFrame(benchmark::State& state) {
    const CheckPlan plan;
    const CheckSetup setup(levelOneForCheck(), MotionParams{}, kAllProperties);
    std::vector<PlannedRun> runs;
    for (std::int64_t i = 0; i < kRunsCycled; ++i) {
        runs.push_back(plannedRun(plan, i));
    }
    Judge judge(setup);
    FirstBreaks breaks;
    std::size_t next = 0;
    for (auto _ : state) {
        const PlannedRun& run = runs[next];
        judge.play(run.holds, run.rewindAfter, breaks);
        benchmark::DoNotOptimize(breaks);
        next = (next + 1) % runs.size();
    }
    state.counters[kCheckFramesCounter] = static_cast<double>(plan.frames);
}

}  // namespace

void registerCheckBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kCheckFrame, checkFrame)->Unit(benchmark::kMicrosecond);
    order.push_back(kCheckFrame);
}
