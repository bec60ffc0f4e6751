// A frame of a headless replay as platform-replay runs it: the replay tool's own frame step
// (the game's frame function with no renderer in the slot) and, for `replay frame`, its CSV
// row formatted into the tool's output buffer and written to /dev/null. `replay frame, last
// only` is the frame alone, as --last runs every frame but the last.

#include "replay_bench.h"

#include "buffered_output.h"
#include "level_frames.h"
#include "scene.h"
#include "script.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

constexpr int kHopWrapX = 560;  // pixels: back to the spawn before the gap

namespace {

// A player hopping right from the spawn over the pillars and through the power-up, put back
// at the spawn before it reaches the gap.
void replayFrame(benchmark::State& state, bool rows) {
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    Player& player = *scene.player;
    const Player start = scene.spawn->start;
    player = start;
    {
        BufferedOutput out(sink);
        LevelFrames frames(scene.core, player);  // headless
        const Camera startCamera = frames.camera;
        frames.hold(kKeyRight | kKeyJump);
        for (auto _ : state) {
            frames.step();
            if (rows && !frames.writeRow(out)) {
                state.SkipWithError("the CSV could not be written");
                break;
            }
            if (player.posX >= kHopWrapX) {
                player = start;
                frames.camera = startCamera;
            }
        }
        out.flush();
    }
    player = start;
    close(sink);
}

}  // namespace

void registerReplayBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kReplayFrame, [](benchmark::State& state) {
        replayFrame(state, true);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(kReplayLastOnly, [](benchmark::State& state) {
        replayFrame(state, false);
    })->Unit(benchmark::kNanosecond);
    order.insert(order.end(), {kReplayFrame, kReplayLastOnly});
}
