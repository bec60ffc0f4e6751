#pragma once

#include "buffered_output.h"
#include "camera.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

class Core;
class Player;

// Level one played frame by frame with a script's keys held: each step is the game's own frame
// function. With the core's renderer slot holding null the frame draws nothing and runs every
// rule as usual, which is how a replay runs headless; the CSV is the same either way.
class ReplayFrames {
  public:
    Core& core;
    Player& player;
    Camera camera;
    Uint8 keys[SDL_NUM_SCANCODES];
    unsigned held;       // the script's key bits
    std::int64_t frame;  // the number of the frame last run, 0 before the first

    ReplayFrames(Core& core, Player& player);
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
