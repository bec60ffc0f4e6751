// What waiting costs: the process's CPU time per paced frame of the game's waiting screen
// (its frame and its pacer) against a bare loop of the same SDL calls that sleeps to the same
// 16 ms deadlines in the plainest way. The two run in alternating blocks of real frames, so
// that a machine loaded by other work weighs on both alike.

#include "bench/pacing_bench.h"

#include "bench/scene.h"
#include "constants.h"
#include "core.h"
#include "pacer.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <ctime>

constexpr int kBlockFrames = 20;  // paced frames of one loop before the other takes over
constexpr int kBlockPairs = 10;   // pairs of blocks: 200 frames of each loop, 6.4 s in all
constexpr long kNanosPerSecond = 1000000000;
constexpr long kPeriodNanos = static_cast<long>(kTimeStep * 1e9 + 0.5);  // 16 ms
constexpr double kMicrosPerSecond = 1e6;

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanosPerSecond;
}

// Seconds of CPU one block of the waiting screen takes; its pacer starts with the block.
double waitingScreenBlock() {
    const double start = processSeconds();
    FramePacer pacer;
    for (int frame = 0; frame < kBlockFrames; ++frame) {
        scene.core.waitingFrame();
        pacer.wait();
    }
    return processSeconds() - start;
}

double bareLoopBlock() {
    const double start = processSeconds();
    SDL_Renderer* renderer = scene.core.renderer;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int frame = 0; frame < kBlockFrames; ++frame) {
        issueBareFrame(renderer);
        deadline.tv_nsec += kPeriodNanos;
        if (deadline.tv_nsec >= kNanosPerSecond) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= kNanosPerSecond;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    return processSeconds() - start;
}

// One iteration is a pair of blocks; which loop goes first alternates.
void pacing(benchmark::State& state) {
    double game = 0.0;
    double bare = 0.0;
    bool gameFirst = true;
    for (auto _ : state) {
        if (gameFirst) {
            game += waitingScreenBlock();
            bare += bareLoopBlock();
        } else {
            bare += bareLoopBlock();
            game += waitingScreenBlock();
        }
        gameFirst = !gameFirst;
    }
    const double frames = static_cast<double>(state.iterations()) * kBlockFrames;
    state.counters[kPacingGame] = game / frames * kMicrosPerSecond;
    state.counters[kPacingBare] = bare / frames * kMicrosPerSecond;
}

}  // namespace

void registerPacingBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kPacing, pacing)
        ->Iterations(kBlockPairs)
        ->Unit(benchmark::kMillisecond);
    order.push_back(kPacing);
}
