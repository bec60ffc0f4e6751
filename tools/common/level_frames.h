#pragma once

#include "buffered_output.h"
#include "camera.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

class Core;
class Level;
class Player;

// Points the core's renderer slot, which the player and the level's objects draw through, at
// `target` for as long as it lives, then back at what it held. The one way a tool chooses where
// the game's frame draws: with null the frame draws nothing and runs every rule as usual.
class DrawTarget {
  public:
    DrawTarget(Core& core, SDL_Renderer* target);
    ~DrawTarget();
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

  private:
    Core& core;
    SDL_Renderer* saved;
};

// The game's frame of `level`, drawn into `target` or headless when it is null; returns whether
// a quit request was polled in it. The one entry by which the tools run a frame of the game.
bool playFrame(Core& core, SDL_Renderer* target, const Level& level, Player& player, Camera& camera,
               const Uint8* keys);

// A player that loads no sheet, for a run that never draws.
Player sheetlessPlayer(Core& core);

// A level played frame by frame with the keys held: each step is the game's own frame, drawn
// into `target`, or headless while it is null (the CSV is the same either way).
class LevelFrames {
  public:
    Core& core;
    const Level& level;
    Player& player;
    Camera camera;
    Uint8 keys[SDL_NUM_SCANCODES];
    unsigned held;         // the script's key bits
    std::int64_t frame;    // the number of the frame last run, 0 before the first
    SDL_Renderer* target;  // where the frames draw; null: headless

    // Level one, or the level given, which must outlive the frames.
    LevelFrames(Core& core, Player& player);
    LevelFrames(Core& core, const Level& level, Player& player);
    // Holds the keys (kKeyLeft, ...) from the next frame on.
    void hold(unsigned keyBits);
    // Runs the next frame; returns whether a quit request was polled in it.
    bool step();
    // Writes the CSV row of the frame last run into `buffer` (kCsvRowCapacity bytes); returns
    // its length.
    std::size_t row(char* buffer) const;
    // Appends that row to `out`; false when the output has failed.
    bool writeRow(BufferedOutput& out) const;
};
