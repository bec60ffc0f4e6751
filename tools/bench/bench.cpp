// Frame-cost benchmarks of level one on SDL's software renderer and dummy video driver.
//
// `level frame` runs the game's one-frame function; `same calls` issues, from a fixed list,
// the SDL calls that frame makes, so their ratio is the game's own cost over SDL's drawing.
// `bare frame` (drain, clear, present) is there for scale. `simulation` and
// `resolution worst case` time the motion and the collision resolution without drawing.

#include "camera.h"
#include "core.h"
#include "entity.h"
#include "player.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr int kWindowWidth = 640;        // pixels
constexpr int kWindowHeight = 480;       // pixels
constexpr int kLevelWidth = 1440;        // pixels, 36 grid units of 40
constexpr int kPlayerSize = 40;          // pixels
constexpr int kGroundTop = 440;          // pixels, top face of both ground strips
constexpr int kRunStartX = 820;          // pixels, on the right ground strip
constexpr int kRunStartCamera = 500;     // pixels, where the camera follows x 820 to
constexpr int kRunFrames = 150;          // frames of one run right along the right strip
constexpr int kHopStartX = 20;           // pixels, on the left ground strip
constexpr int kHopWrapX = 560;           // pixels: back to the start before the gap at 640
constexpr int kStepMillis = 16;          // milliseconds per frame, the game's time step
constexpr int kResolutionX = 100;        // pixels, over the left ground strip
constexpr double kRatioGoal = 1.05;      // level frame over same calls
constexpr double kSimulationGoal = 150;  // nanoseconds per simulated frame
constexpr int kBytesPerPixel = 4;        // ARGB8888 read-back
constexpr std::array<int, 4> kFallSpeeds{1000, 3000, 10000, 30000};  // pixels per second

namespace {

// Level one's objects in their order of construction, world pixels.
constexpr std::array<SDL_Rect, 5> kBlocks{{
    {320, 280, 80, 80},
    {160, 360, 40, 80},
    {240, 360, 40, 80},
    {0, 440, 640, 40},
    {800, 440, 640, 40},
}};
constexpr SDL_Rect kPowerup{520, 320, 20, 20};
constexpr SDL_Rect kNormalClip{0, 0, 40, 40};
constexpr SDL_Rect kOverlayClip{40, 0, 40, 40};
constexpr SDL_Rect kPoweredClip{80, 0, 40, 40};

// Everything one level frame hands to SDL, in screen pixels.
struct FrameCalls {
    SDL_Rect sprite;
    SDL_Rect clip;
    bool overlay;
    std::array<SDL_Rect, 5> blocks;
    bool powerupShown;
    SDL_Rect powerup;
};

struct Scene {
    Core core;
    std::optional<Player> player;
    std::optional<Player> runStart;
    Camera camera{kLevelWidth, kWindowWidth};
    Camera runStartCamera{kLevelWidth, kWindowWidth};
    std::vector<FrameCalls> calls;
    std::array<Uint8, SDL_NUM_SCANCODES> runRight{};
};

Scene scene;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "platform-bench: %s\n", what);
    std::exit(EXIT_FAILURE);
}

void drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
}

void issue(SDL_Renderer* renderer, SDL_Texture* texture, const FrameCalls& frame) {
    drainEvents();
    SDL_SetRenderDrawColor(renderer, 0, 0, 100, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, &frame.clip, &frame.sprite);
    if (frame.overlay) {
        SDL_RenderCopy(renderer, texture, &kOverlayClip, &frame.sprite);
    }
    for (const SDL_Rect& block : frame.blocks) {
        SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        SDL_RenderFillRect(renderer, &block);
    }
    if (frame.powerupShown) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 0, 255);
        SDL_RenderFillRect(renderer, &frame.powerup);
    }
    SDL_RenderPresent(renderer);
}

std::vector<Uint8> readPixels(SDL_Renderer* renderer) {
    std::vector<Uint8> pixels(kWindowWidth * kWindowHeight * kBytesPerPixel);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                         kWindowWidth * kBytesPerPixel);
    return pixels;
}

SDL_Rect shifted(SDL_Rect world, int cameraX) {
    world.x -= cameraX;
    return world;
}

// Plays one run with the game, writes down after each frame the calls it made, and checks
// each entry by drawing it and comparing the pixels with the game's frame.
void recordRun() {
    Player& player = *scene.player;
    SDL_Renderer* renderer = scene.core.renderer;
    player = *scene.runStart;
    scene.camera = scene.runStartCamera;
    for (int frame = 0; frame < kRunFrames; ++frame) {
        const int cameraBefore = scene.camera.posX;
        const int timerBefore = player.powerTimer;
        const bool sprintingBefore = player.sprinting;
        scene.core.levelOneFrame(player, scene.camera, scene.runRight.data());
        const std::vector<Uint8> game = readPixels(renderer);

        FrameCalls calls{};
        calls.sprite = shifted(player.getRectangle(), cameraBefore);
        calls.clip = timerBefore == 0 ? kNormalClip : kPoweredClip;
        const int timerAtDraw = timerBefore == 0 ? 0 : timerBefore - 1;
        calls.overlay = sprintingBefore || timerAtDraw > 0;
        for (std::size_t i = 0; i < kBlocks.size(); ++i) {
            calls.blocks[i] = shifted(kBlocks[i], scene.camera.posX);
        }
        calls.powerupShown = player.powerTimer == 0;
        calls.powerup = shifted(kPowerup, scene.camera.posX);
        scene.calls.push_back(calls);

        issue(renderer, player.texture.texture, calls);
        if (readPixels(renderer) != game) {
            char message[80];
            std::snprintf(message, sizeof message,
                          "frame %d of the run: the call list draws other pixels than the game",
                          frame);
            fail(message);
        }
    }
    player = *scene.runStart;
    scene.camera = scene.runStartCamera;
}

void setUpScene() {
    // The benchmarks are defined on the dummy driver's software renderer, unpaced.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    scene.core.init();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(scene.core.renderer, &info) != 0 ||
        std::strcmp(info.name, "software") != 0) {
        fail("SDL did not give the software renderer");
    }
    scene.player.emplace(&scene.core.renderer);
    if (scene.player->texture.texture == nullptr) {
        fail("run from the project root or from build/, where textures/player.png is");
    }

    Player start = *scene.player;
    start.spawnPending = false;
    start.posX = kRunStartX;
    start.posY = kGroundTop - kPlayerSize;
    start.onGround = true;
    scene.runStart = start;
    scene.runStartCamera.posX = kRunStartCamera;
    scene.runRight[SDL_SCANCODE_RIGHT] = 1;
    recordRun();
}

void levelFrame(benchmark::State& state) {
    // Each call starts the run afresh, in step with the call list.
    Player& player = *scene.player;
    player = *scene.runStart;
    scene.camera = scene.runStartCamera;
    int frame = 0;
    for (auto _ : state) {
        scene.core.levelOneFrame(player, scene.camera, scene.runRight.data());
        if (++frame == kRunFrames) {
            frame = 0;
            player = *scene.runStart;
            scene.camera = scene.runStartCamera;
        }
    }
}

void sameCalls(benchmark::State& state) {
    SDL_Renderer* renderer = scene.core.renderer;
    SDL_Texture* texture = scene.player->texture.texture;
    std::size_t frame = 0;
    for (auto _ : state) {
        issue(renderer, texture, scene.calls[frame]);
        if (++frame == scene.calls.size()) {
            frame = 0;
        }
    }
}

void bareFrame(benchmark::State& state) {
    SDL_Renderer* renderer = scene.core.renderer;
    for (auto _ : state) {
        drainEvents();
        SDL_SetRenderDrawColor(renderer, 0, 0, 100, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
}

// A player running right and jumping whenever it lands, over the pillars, the floating
// block and the power-up; it is put back at the start before it reaches the gap.
void simulation(benchmark::State& state) {
    Player start = *scene.runStart;
    start.posX = kHopStartX;
    Player player = start;
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    keys[SDL_SCANCODE_RIGHT] = 1;
    keys[SDL_SCANCODE_SPACE] = 1;
    std::int64_t laps = 0;
    for (auto _ : state) {
        // The frame step without its drawing.
        player.prevX = player.posX;
        player.prevY = player.posY;
        player.rect.x = player.posX;
        player.rect.y = player.posY;
        if (player.powerTimer > 0) {
            player.powerTimer -= 1;
        }
        player.move(keys.data());
        player.onGround = false;
        player.hitCeiling = false;
        for (const SDL_Rect& block : kBlocks) {
            player.check(block, kSolidBlock);
        }
        player.check(kPowerup, kPowerupKind);
        benchmark::DoNotOptimize(player);
        if (player.posX >= kHopWrapX) {
            player = start;
            ++laps;
        }
    }
    state.counters["frames_per_lap"] =
        laps == 0 ? 0.0 : static_cast<double>(state.iterations()) / static_cast<double>(laps);
}

// A player whose bottom edge ends the frame one pixel inside a ground strip after falling
// at the argument's speed: the push-back halves the move once, then the snap walks the rest
// of the way back down one pixel at a time, half the move less one pixel.
void resolutionWorstCase(benchmark::State& state) {
    const int fallSpeed = static_cast<int>(state.range(0));  // pixels per second
    const int moved = fallSpeed * kStepMillis / 1000;        // pixels in one frame
    const SDL_Rect ground = kBlocks[3];
    Player player = *scene.runStart;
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

// Prints the console table and keeps each benchmark's per-frame or per-call time: its single
// run, or its median over repetitions. The summary lists them in the order of registration.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (!single && !median)) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            results[name] = Result{run.GetAdjustedRealTime(), run.time_unit};
            medians = medians || median;
        }
    }

    void printSummary(const std::vector<std::string>& order) const {
        std::printf("\nPer frame (per call for the resolution), %s:\n",
                    medians ? "medians of the repetitions" : "single runs");
        for (const std::string& name : order) {
            const auto found = results.find(name);
            if (found != results.end()) {
                std::printf("  %-28s %10.2f %s\n", name.c_str(), found->second.time,
                            benchmark::GetTimeUnitString(found->second.unit));
            }
        }
        const double simulation = seconds("simulation");
        if (simulation > 0.0) {
            std::printf("simulation: %.1f ns per frame (goal <= %.0f ns: %s)\n", simulation * 1e9,
                        kSimulationGoal, simulation * 1e9 <= kSimulationGoal ? "met" : "NOT met");
        }
        const double levelFrame = seconds("level frame");
        const double sameCalls = seconds("same calls");
        if (levelFrame > 0.0 && sameCalls > 0.0) {
            const double ratio = levelFrame / sameCalls;
            std::printf("level frame / same calls = %.3f (goal <= %.2f: %s)\n", ratio, kRatioGoal,
                        ratio <= kRatioGoal ? "met" : "NOT met");
        } else {
            std::printf("level frame / same calls: not measured (both benchmarks must run)\n");
        }
    }

  private:
    struct Result {
        double time;  // in unit
        benchmark::TimeUnit unit;
    };
    std::map<std::string, Result> results;
    bool medians = false;

    double seconds(const std::string& name) const {
        const auto found = results.find(name);
        if (found == results.end()) {
            return 0.0;
        }
        return found->second.time / benchmark::GetTimeUnitMultiplier(found->second.unit);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    setUpScene();

    std::vector<std::string> order{"level frame", "same calls", "bare frame", "simulation"};
    benchmark::RegisterBenchmark("level frame", levelFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("same calls", sameCalls)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bare frame", bareFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("simulation", simulation)->Unit(benchmark::kNanosecond);
    auto* resolution = benchmark::RegisterBenchmark("resolution worst case", resolutionWorstCase);
    for (const int speed : kFallSpeeds) {
        resolution->Arg(speed);
        order.push_back("resolution worst case/" + std::to_string(speed));
    }
    resolution->Complexity(benchmark::oN)->Unit(benchmark::kNanosecond);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(order);
    benchmark::Shutdown();
    scene.player.reset();
    scene.runStart.reset();
    scene.core.close();
    return EXIT_SUCCESS;
}
