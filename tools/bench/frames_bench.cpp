// A frame of --frames: the game's frame drawn by the software renderer into the dummy driver's
// 640 x 480 window, read back and saved as a PNG file. `frames, as saved before` encodes it
// with SDL_image (libpng at zlib's default level, its filters chosen row by row) on the drawing
// thread, as the replay tool did; `frames, 9 threads` hands it to the tool's frame writer with 8
// encoding threads, as --threads 9 does. Both write into a temporary folder, under 64 names in
// turn, and are timed on the clock.

#include "bench/frames_bench.h"

#include "bench/scene.h"
#include "common/frame_writer.h"
#include "common/png_file.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

constexpr int kFrameNames = 64;  // files written in turn, so that the folder stays small

namespace {

// A folder of its own under the temporary folder, removed with what it holds.
class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "frames-bench-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~Folder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string file(std::int64_t frame) const {
        return path + "/frame-" + std::to_string(frame % kFrameNames) + ".png";
    }
    std::string path;
};

void savedFrames(benchmark::State& state, int encoders) {
    Folder folder;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(
        0, scene.core.screenWidth, scene.core.screenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (folder.path.empty() || shot == nullptr) {
        state.SkipWithError("cannot make the folder or the picture");
        SDL_FreeSurface(shot);
        return;
    }
    const LevelRun& run = *scene.spawn;
    Player& player = *scene.player;
    Camera camera = run.startCamera;
    restart(run, player, camera);
    SDL_Renderer* renderer = scene.core.renderer;
    {
        FrameWriter writer(scene.core.screenWidth, scene.core.screenHeight, encoders);
        std::int64_t frame = 0;
        std::string error;
        for (auto _ : state) {
            scene.core.levelOneFrame(player, camera, run.keys.data());
            if (++frame % static_cast<std::int64_t>(run.calls.size()) == 0) {
                restart(run, player, camera);
            }
            bool saved = false;
            if (encoders == 0) {
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                     shot->pitch);
                saved = savePng(shot, folder.file(frame), error);
            } else {
                void* pixels = writer.next();
                saved = pixels != nullptr &&
                        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels,
                                             writer.pitch()) == 0 &&
                        writer.write(folder.file(frame), folder.file(frame));
            }
            if (!saved) {
                state.SkipWithError("a frame could not be saved");
                break;
            }
        }
        // The pictures still being encoded when the clock stops, two per thread at the most,
        // are left out of the time: a small part of a run of thousands.
        if (!writer.finish(error)) {
            state.SkipWithError(error.c_str());
        }
    }
    SDL_FreeSurface(shot);
}

}  // namespace

void registerFramesBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kFramesBefore,
                                 [](benchmark::State& state) { savedFrames(state, 0); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        kFramesThreads, [](benchmark::State& state) { savedFrames(state, kFramesEncoders); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    order.insert(order.end(), {kFramesBefore, kFramesThreads});
}
