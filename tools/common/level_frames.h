#pragma once

#include "camera.h"
#include "common/csv.h"
#include "common/row_writer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>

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

// Chooses SDL's dummy video driver and its software renderer over anything in the
// environment: a tool that plays the game headless never shows a window.
void chooseHeadlessDrivers();

// On those drivers: starts the core, runs `work` with the game's frame drawing nothing, and
// closes the core; gives what `work` gave. The one headless entry of a tool's run.
int runHeadless(Core& core, const std::function<int()>& work);

// The game's frame of `level`, drawn into `target` or headless when it is null; returns whether
// a quit request was polled in it or a stop signal has come (stopRequested). The one entry by
// which the tools run a frame of the game.
bool playFrame(Core& core, SDL_Renderer* target, const Level& level, Player& player, Camera& camera,
               const Uint8* keys);

// The game's frame of `level` without its events, headless: the rules between the events and
// the present. A caller that plays many frames between two looks at SDL's events (a replay,
// the lab's fast forward) plays them through this.
void playStep(Core& core, const Level& level, Player& player, Camera& camera, const Uint8* keys);

// A player that loads no sheet, for a run that never draws.
Player sheetlessPlayer(Core& core);

// Frames between two drains of SDL's events in a headless run: a person sends events far more
// slowly, and a drain costs as much as the frame's rules. Stop signals are read every frame.
constexpr std::int64_t kDrainEveryFrames = 1024;

// A level played frame by frame with the keys held: each step is the game's own frame, drawn
// into `target`, or headless while it is null (the CSV is the same either way). Headless, a
// step drains SDL's events only every kDrainEveryFrames frames, and drain() after the last.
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
    // Runs the next frame; returns whether it is to be the last: a stop signal has arrived, or
    // a quit request was polled in it.
    bool step();
    // Drains SDL's events; returns whether a quit request was among them. A headless run calls
    // it after its last frame, so that no request goes unseen.
    bool drain();
    // The CSV row's values of the frame last run.
    FrameRow rowValues() const { return frameRow(frame, held, player, camera); }
    // Writes that row into `buffer` (kCsvRowCapacity bytes); returns its length.
    std::size_t row(char* buffer) const;
    // Appends that row to `rows`; false when the output has failed. Inline: a replay writes
    // every frame's row through it.
    bool writeRow(RowWriter& rows) const {
        return rows.put([this] { return rowValues(); });
    }
};
