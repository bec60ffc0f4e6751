// Benchmarks of levels read from Tiled maps.
//
// `generated level` is a level of 100,000 blocks made here, 40-pixel tiles laid out stretch by
// stretch like level one: a floor with a gap, a floating platform, a pillar; written as a map
// with one CSV tile layer (each tile its own block) and read back through the level reader. Its
// frames run a player right from its spawn, jumping whenever it lands, as `headless frame` does on
// level one; `load` reads the map from its file. `level one's file` is `headless frame`'s hop
// played on levels/level-one.tmj, and `level one built in` the same hop on the built-in level
// one, the same code but for the level it is given. With --level the given map is
// played the same way, headless and drawn.

#include "bench/level_bench.h"

#include "bench/scene.h"
#include "common/failure.h"
#include "common/level_file.h"
#include "common/level_frames.h"
#include "constants.h"
#include "core.h"
#include "level.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

constexpr int kRows = 12;                  // tiles down, the window's height
constexpr int kStretch = 16;               // columns of one stretch of the generated level
constexpr std::uint32_t kTerrainSeed = 7;  // of the stretches' layouts
constexpr int kLapFrames = 2000;           // frames before a run starts again from the spawn

namespace {

std::optional<Level> generated;
std::optional<Level> levelOneFile;
std::optional<Level> given;
std::string generatedPath;

// The generated level's map: one tile layer of kGeneratedBlocks solid tiles, row by row. Each
// stretch of kStretch columns is laid out as a designer might: a floor with a gap, a floating
// platform, a pillar and a step, at heights and places drawn at random.
std::string generatedMap() {
    std::mt19937 random(kTerrainSeed);
    std::uniform_int_distribution<int> place(0, kStretch - 1);
    std::uniform_int_distribution<int> platformRow(5, 8);
    std::vector<std::array<char, kRows>> columns;
    std::size_t solid = 0;
    while (solid < kGeneratedBlocks) {
        std::array<std::array<char, kRows>, kStretch> stretch{};
        const int gap = place(random);
        const int platform = place(random);
        const int row = platformRow(random);
        const int pillar = place(random);
        for (int column = 0; column < kStretch; ++column) {
            stretch[column][kRows - 1] = column < gap || column >= gap + 3 ? 1 : 0;
            if (column >= platform && column < platform + 5 && column + 0 < kStretch) {
                stretch[column][row] = 1;
            }
            if (column == pillar) {
                stretch[column][kRows - 2] = stretch[column][kRows - 3] = 1;
            }
        }
        for (const auto& column : stretch) {
            std::array<char, kRows> kept = column;
            for (char& tile : kept) {
                if (tile != 0 && solid == kGeneratedBlocks) {
                    tile = 0;
                }
                solid += tile;
            }
            columns.push_back(kept);
        }
    }
    std::string data;
    data.reserve(columns.size() * kRows * 2);
    for (int row = 0; row < kRows; ++row) {
        for (const auto& column : columns) {
            data += column[row] != 0 ? "1," : "0,";
        }
    }
    data.pop_back();
    const std::string width = std::to_string(columns.size());
    return R"({"compressionlevel":-1,"height":12,"infinite":false,"layers":[{"data":[)" + data +
           R"(],"height":12,"id":1,"name":"tiles","opacity":1,"type":"tilelayer",)"
           R"("visible":true,"width":)" +
           width +
           R"(,"x":0,"y":0},{"draworder":"index","id":2,"name":"start","objects":[)"
           R"({"height":0,"id":1,"name":"","point":true,"rotation":0,"type":"spawn",)"
           R"("visible":true,"width":0,"x":80,"y":0}],"opacity":1,)"
           R"("type":"objectgroup","visible":true,"x":0,"y":0}],)"
           R"("orientation":"orthogonal","renderorder":"right-down","tileheight":40,)"
           R"("tilesets":[],"tilewidth":40,"type":"map","version":"1.10","width":)" +
           width + "}";
}

Level readOrStop(const std::string& path) {
    Failure failure;
    std::optional<Level> level = readLevelFile(path, failure);
    if (!level) {
        stop(failure.message);
    }
    return std::move(*level);
}

// A player from the level's spawn running right and jumping whenever it lands, drawn into
// `target` or headless; it starts again every kLapFrames frames.
void runRight(benchmark::State& state, const Level& level, SDL_Renderer* target) {
    const DrawTarget drawing(scene.core, target);
    Player start = *scene.player;
    const Camera startCamera(level.width(), kScreenWidth);
    Player player = start;
    Camera camera = startCamera;
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    keys[SDL_SCANCODE_RIGHT] = 1;
    keys[SDL_SCANCODE_SPACE] = 1;
    int frame = 0;
    for (auto _ : state) {
        scene.core.levelFrame(level, player, camera, keys.data());
        benchmark::DoNotOptimize(player);
        if (++frame == kLapFrames) {
            frame = 0;
            player = start;
            camera = startCamera;
        }
    }
    state.counters["objects"] = static_cast<double>(level.objects().size());
    state.counters["width_px"] = static_cast<double>(level.width());
}

// `headless frame`'s hop over level one's pillars, on `level`.
void hopOn(benchmark::State& state, const Level& level) {
    const DrawTarget headless(scene.core, nullptr);
    hop(state, level.width(), [&level](Player& player, Camera& camera, const Uint8* keys) {
        scene.core.levelFrame(level, player, camera, keys);
    });
}

void load(benchmark::State& state) {
    for (auto _ : state) {
        Failure failure;
        std::optional<Level> level = readLevelFile(generatedPath, failure);
        if (!level) {
            state.SkipWithError(failure.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(level->objects().data());
    }
    state.counters["objects"] = static_cast<double>(kGeneratedBlocks);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(generatedPath));
}

}  // namespace

void setUpLevels(const std::string& givenPath) {
    char path[] = "/tmp/platform-bench-XXXXXX.tmj";
    const int fd = mkstemps(path, 4);
    if (fd < 0) {
        stop("cannot make the generated level's file");
    }
    generatedPath = path;
    const std::string text = generatedMap();
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (close(fd) != 0 || !written) {
        unlink(path);
        stop("cannot write the generated level's file " + generatedPath);
    }
    generated = readOrStop(generatedPath);
    if (generated->objects().size() != kGeneratedBlocks) {
        stop("the generated level has " + std::to_string(generated->objects().size()) + " blocks");
    }
    levelOneFile = readOrStop(PLATFORM_LEVELS_DIR "/level-one.tmj");
    if (!givenPath.empty()) {
        given = readOrStop(givenPath);
    }
}

void tearDownLevels() {
    if (!generatedPath.empty()) {
        unlink(generatedPath.c_str());
    }
    generated.reset();
    levelOneFile.reset();
    given.reset();
}

void registerLevelBenchmarks(std::vector<std::string>& order) {
    benchmark::RegisterBenchmark(kGeneratedHeadless, [](benchmark::State& state) {
        runRight(state, *generated, nullptr);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(kGeneratedDrawn, [](benchmark::State& state) {
        runRight(state, *generated, scene.core.renderer);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kGeneratedLoad, load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kFileHeadless, [](benchmark::State& state) {
        hopOn(state, *levelOneFile);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(kBuiltInHeadless, [](benchmark::State& state) {
        hopOn(state, scene.core.levelOne());
    })->Unit(benchmark::kNanosecond);
    order.insert(order.end(), {kGeneratedHeadless, kGeneratedDrawn, kGeneratedLoad, kFileHeadless,
                               kBuiltInHeadless});
    if (given) {
        benchmark::RegisterBenchmark(kGivenHeadless, [](benchmark::State& state) {
            runRight(state, *given, nullptr);
        })->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(kGivenDrawn, [](benchmark::State& state) {
            runRight(state, *given, scene.core.renderer);
        })->Unit(benchmark::kMicrosecond);
        order.insert(order.end(), {kGivenHeadless, kGivenDrawn});
    }
}
