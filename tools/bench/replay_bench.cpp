// A frame of a headless replay as platform-replay runs it: the replay tool's own frame step
// (the game's step with no renderer in the slot, SDL's events drained every 1,024 frames) and,
// for `replay frame`, its CSV row formatted into the tool's output buffer and written to
// /dev/null; `replay frame, 4 threads` hands the rows to 3 formatting threads as the tool does
// with --threads 4, timed on the clock; `replay frame, picture` also adds the position to the
// level picture as --png does. `replay frame, last only` is the frame alone, as --last runs
// every frame but the last.

#include "bench/replay_bench.h"

#include "bench/scene.h"
#include "common/buffered_output.h"
#include "common/level_frames.h"
#include "common/row_writer.h"
#include "common/script.h"
#include "level.h"
#include "replay/path_picture.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

constexpr int kLapShifts = 400;  // laps of the picture's path, each a pixel right of the last

namespace {

// A player hopping right from the spawn over the pillars and through the power-up, put back
// at the spawn before it reaches the gap; its rows formatted by `formatters` threads (or the
// frame's own when 0), or none printed when `rows` is false; its path drawn when `picture` is
// given, each lap's a pixel further right so that the picture does not draw one lap's path
// again and again.
void replayFrame(benchmark::State& state, bool rows, int formatters,
                 PathPicture* picture = nullptr) {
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
        RowWriter writer(out, formatters);
        LevelFrames frames(scene.core, player);  // headless
        const Camera startCamera = frames.camera;
        frames.hold(kKeyRight | kKeyJump);
        int lap = 0;
        for (auto _ : state) {
            frames.step();
            if (rows && !frames.writeRow(writer)) {
                state.SkipWithError("the CSV could not be written");
                break;
            }
            if (picture != nullptr) {
                picture->add(player.posX + lap % kLapShifts, player.posY);
            }
            if (player.posX >= kHopWrapX) {
                player = start;
                frames.camera = startCamera;
                ++lap;
            }
        }
        writer.flush();
    }
    player = start;
    close(sink);
}

}  // namespace

void registerReplayBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kReplayFrame, [](benchmark::State& state) {
        replayFrame(state, true, 0);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(
        kReplayFrameThreads,
        [](benchmark::State& state) { replayFrame(state, true, kBenchThreads - 1); })
        ->Unit(benchmark::kNanosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(kReplayPicture, [](benchmark::State& state) {
        PathPicture picture;
        if (!picture.create(scene.levelWidth, scene.core.screenHeight)) {
            state.SkipWithError("cannot make the picture");
            return;
        }
        picture.drawLevel(scene.core.levelOne());
        replayFrame(state, true, 0, &picture);
        picture.destroy();
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(kReplayLastOnly, [](benchmark::State& state) {
        replayFrame(state, false, 0);
    })->Unit(benchmark::kNanosecond);
    order.insert(order.end(), {kReplayFrame, kReplayFrameThreads, kReplayPicture, kReplayLastOnly});
}
