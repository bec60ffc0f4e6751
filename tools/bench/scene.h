#pragma once

// What the benchmarks share: the game's Core on SDL's dummy driver and software renderer, its
// player, and stretches of level one recorded as the SDL calls each of their frames makes.

#include "camera.h"
#include "core.h"
#include "level.h"
#include "player.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Everything one level frame hands to SDL, in screen pixels.
struct FrameCalls {
    SDL_Rect sprite;
    SDL_Rect clip;
    bool overlay;
    std::array<SDL_Rect, std::size(kLevelOne)> objects;  // in the level's order
    bool powerupShown;
};

// A stretch of level one played with fixed keys from a fixed start. The benchmarks play it in
// a loop, starting afresh after its last frame.
struct LevelRun {
    Player start;
    Camera startCamera;
    std::array<Uint8, SDL_NUM_SCANCODES> keys;
    std::vector<FrameCalls> calls;  // one entry per frame
};

struct Scene {
    Core core;
    std::optional<Player> player;        // the game's player, loaded with the sprite sheet
    int levelWidth = 0;                  // pixels
    std::optional<LevelRun> rightStrip;  // running right along the right ground strip
    std::optional<LevelRun> spawn;       // falling and standing at the spawn, pillars in view
};

extern Scene scene;

constexpr int kHopStartX = 20;  // pixels, on the left ground strip
constexpr int kHopWrapX = 560;  // pixels: back to the start before the gap

// `headless frame`'s hop: calls `frame(player, camera, keys)` once an iteration of `state`, a
// player from the left ground strip holding right and jump, so that it jumps whenever it lands,
// over the pillars, the floating block and the power-up, and is put back at the start before it
// reaches the gap. Returns the laps run.
template <typename Frame>
std::int64_t hop(benchmark::State& state, int levelWidth, Frame frame) {
    Player start = scene.rightStrip->start;
    start.posX = kHopStartX;
    const Camera startCamera(levelWidth, kScreenWidth);
    Player player = start;
    Camera camera = startCamera;
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    keys[SDL_SCANCODE_RIGHT] = 1;
    keys[SDL_SCANCODE_SPACE] = 1;
    std::int64_t laps = 0;
    for (auto _ : state) {
        frame(player, camera, keys.data());
        benchmark::DoNotOptimize(player);
        if (player.posX >= kHopWrapX) {
            player = start;
            camera = startCamera;
            ++laps;
        }
    }
    return laps;
}

// Ends the benchmarks with "platform-bench: WHAT".
[[noreturn]] void stop(const std::string& what);
void drainEvents();

// Starts SDL on the dummy driver, loads the player and records both runs, checking that each
// frame's call list draws exactly the pixels of the game's frame. Exits on any failure.
void setUpScene();
void tearDownScene();

// A frame of SDL calls with nothing in it: drain the events, clear, present.
void issueBareFrame(SDL_Renderer* renderer);

// Issues one recorded frame's SDL calls.
void issue(SDL_Renderer* renderer, const FrameCalls& frame);

// Puts the player and the camera at the run's start.
void restart(const LevelRun& run, Player& player, Camera& camera);
