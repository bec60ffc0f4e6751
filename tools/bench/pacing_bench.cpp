// What waiting costs: the process's CPU time per paced frame of the game's waiting screen
// (its frame and its pacer) against a bare loop of the same SDL calls that sleeps to the same
// 16 ms deadlines in the plainest way. Both run a few hundred real frames.

#include "pacing_bench.h"

#include "constants.h"
#include "core.h"
#include "pacer.h"
#include "scene.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <ctime>

constexpr int kPacedFrames = 200;  // frames of each measurement, 3.2 s of real time
constexpr long kNanosPerSecond = 1000000000;
constexpr long kPeriodNanos = static_cast<long>(kTimeStep * 1e9 + 0.5);  // 16 ms

namespace {

void waitingScreen(benchmark::State& state) {
    FramePacer pacer;
    for (auto _ : state) {
        scene.core.waitingFrame();
        pacer.wait();
    }
}

void bareLoop(benchmark::State& state) {
    SDL_Renderer* renderer = scene.core.renderer;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (auto _ : state) {
        issueBareFrame(renderer);
        deadline.tv_nsec += kPeriodNanos;
        if (deadline.tv_nsec >= kNanosPerSecond) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= kNanosPerSecond;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
}

}  // namespace

void registerPacingBenchmarks(std::vector<std::string>& order) {
    struct Loop {
        const char* name;
        void (*run)(benchmark::State&);
    };
    for (const Loop& loop : {Loop{kPacingGame, waitingScreen}, Loop{kPacingBare, bareLoop}}) {
        benchmark::RegisterBenchmark(loop.name, loop.run)
            ->Iterations(kPacedFrames)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMicrosecond);
        order.push_back(loop.name);
    }
}
