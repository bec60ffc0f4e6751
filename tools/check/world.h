#pragma once

#include "camera.h"
#include "core.h"
#include "level.h"
#include "motion.h"
#include "player.h"

#include <SDL.h>

#include <string>
#include <vector>

// A solid block as the properties see it: its rectangle and its place in the level's order,
// counted from 1 over every object.
struct CheckedBlock {
    int number;
    SDL_Rect rect;
};

// The level the checks run on: the level as the game's frame plays it, and its solid blocks
// as the properties look at them.
struct CheckLevel {
    std::string name;  // as the findings name it
    Level level;
    std::vector<CheckedBlock> blocks;
    std::vector<int> blockOfObject;  // each object's index in blocks, -1 for a power-up
    SDL_Point spawn;                 // where the player's first frame puts it
};

CheckLevel checkLevel(std::string name, Level level);
// Level one, the game's built-in level.
CheckLevel levelOneForCheck();

// A player as the game makes it, with the check's movement parameters, before its first frame.
// It never draws, so it loads no sprite sheet.
Player startingPlayer(const MotionParams& motion);

// One player on the level, and the one place that knows how a frame of it is played: the
// game's own step over the level, with no renderer, on a core, a camera and a keyboard state of
// its own, so that many play at once on their own threads. The player as it was made is kept,
// to start again from the spawn.
class World {
  public:
    World(const CheckLevel& level, const Player& start);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Back to the player before its first frame, the camera at 0.
    void restart();
    // One frame of the game with the script's key bits held.
    void step(unsigned keyBits);

    const CheckLevel* level;
    Core core;
    Player player;
    Camera camera;

  private:
    Player start;
    Uint8 keys[SDL_NUM_SCANCODES];
};
