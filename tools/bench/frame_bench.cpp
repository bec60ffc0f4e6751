// Frame-cost benchmarks of level one on SDL's software renderer and dummy video driver.
//
// `level frame` runs the game's one-frame function; `same calls` issues, from the recorded
// list, the SDL calls that frame makes, so their ratio is the game's own cost over SDL's
// drawing. Each runs along the right ground strip and at the spawn, where the pillars make the
// frame dearest to draw. `bare frame` (drain, clear, present) is there for scale.
// `simulation` is the frame's rules between the events and the present with no renderer in the
// slot (motion, camera and the six resolutions); `headless frame` adds the event drain, as the
// frame function runs with no renderer.

#include "bench/frame_bench.h"

#include "bench/scene.h"
#include "common/level_frames.h"
#include "constants.h"

#include <benchmark/benchmark.h>

#include <cstdint>

constexpr int kResolutionX = 100;                          // pixels, over the left ground strip
constexpr int kFallSpeeds[] = {1000, 3000, 10000, 30000};  // pixels per second

namespace {

void levelFrame(benchmark::State& state, const LevelRun& run) {
    // Each call starts the run afresh, in step with the call list.
    Player& player = *scene.player;
    Camera camera = run.startCamera;
    restart(run, player, camera);
    std::size_t frame = 0;
    for (auto _ : state) {
        scene.core.levelOneFrame(player, camera, run.keys.data());
        if (++frame == run.calls.size()) {
            frame = 0;
            restart(run, player, camera);
        }
    }
}

void sameCalls(benchmark::State& state, const LevelRun& run) {
    SDL_Renderer* renderer = scene.core.renderer;
    std::size_t frame = 0;
    for (auto _ : state) {
        issue(renderer, run.calls[frame]);
        if (++frame == run.calls.size()) {
            frame = 0;
        }
    }
}

void bareFrame(benchmark::State& state) {
    SDL_Renderer* renderer = scene.core.renderer;
    for (auto _ : state) {
        issueBareFrame(renderer);
    }
}

// The hop on level one with no renderer: the whole frame, or its rules alone.
void simulation(benchmark::State& state, bool wholeFrame) {
    const DrawTarget headless(scene.core, nullptr);
    const std::int64_t laps =
        wholeFrame
            ? hop(state, scene.levelWidth,
                  [](Player& player, Camera& camera, const Uint8* keys) {
                      scene.core.levelOneFrame(player, camera, keys);
                  })
            : hop(state, scene.levelWidth, [](Player& player, Camera& camera, const Uint8* keys) {
                  scene.core.levelOneStep(player, camera, keys);
              });
    state.counters["frames_per_lap"] =
        laps == 0 ? 0.0 : static_cast<double>(state.iterations()) / static_cast<double>(laps);
}

// A player whose bottom edge ends the frame one pixel inside a ground strip after falling
// at the argument's speed: the push-back halves the move once, then the snap walks the rest
// of the way back down one pixel at a time, half the move less one pixel.
void resolutionWorstCase(benchmark::State& state) {
    const int fallSpeed = static_cast<int>(state.range(0));             // pixels per second
    const int moved = static_cast<int>(fallSpeed * double{kTimeStep});  // pixels in one frame
    const SDL_Rect ground = worldRect(kLeftGroundStrip, scene.core.unit);
    Player player = scene.rightStrip->start;
    auto fall = [&] {
        player.posX = kResolutionX;
        player.prevX = kResolutionX;
        player.posY = ground.y - kPlayerSize + 1;
        player.prevY = player.posY - moved;
        player.velX = 0.0f;
        player.velY = static_cast<float>(-fallSpeed);
        player.onGround = false;
    };
    fall();
    player.check(ground, kSolidBlock);
    if (player.posY != ground.y - kPlayerSize || !player.onGround) {
        state.SkipWithError("the fall does not end on the ground strip");
        return;
    }
    for (auto _ : state) {
        fall();
        benchmark::DoNotOptimize(player.check(ground, kSolidBlock));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(fallSpeed);
    state.counters["snap_px"] = moved / 2 - 1;
}

}  // namespace

void registerFrameBenchmarks(std::vector<std::string>& order) {
    const LevelRun& right = *scene.rightStrip;
    const LevelRun& spawn = *scene.spawn;
    benchmark::RegisterBenchmark(kLevelFrame, levelFrame, right)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSameCalls, sameCalls, right)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kLevelFrameSpawn, levelFrame, spawn)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSameCallsSpawn, sameCalls, spawn)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kBareFrame, bareFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kSimulation, [](benchmark::State& state) {
        simulation(state, false);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(kHeadlessFrame, [](benchmark::State& state) {
        simulation(state, true);
    })->Unit(benchmark::kNanosecond);
    order.insert(order.end(), {kLevelFrame, kSameCalls, kLevelFrameSpawn, kSameCallsSpawn,
                               kBareFrame, kSimulation, kHeadlessFrame});

    auto* resolution = benchmark::RegisterBenchmark(kResolution, resolutionWorstCase);
    for (const int speed : kFallSpeeds) {
        resolution->Arg(speed);
        order.push_back(std::string(kResolution) + "/" + std::to_string(speed));
    }
    resolution->Complexity(benchmark::oN)->Unit(benchmark::kNanosecond);
}
