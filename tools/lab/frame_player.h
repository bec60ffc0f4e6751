#pragma once

#include "common/frame_state.h"
#include "lab/recording.h"
#include "motion.h"

#include <cstdint>

class Camera;
class Core;
class Level;
class Player;

// Plays frames of level one, or of the level given, headless through the game's own step, each from
// a recorded state: the take's frames read from a script, a branch's, the ghost's, a trace's rows.
// Each frame restores its state first, so one player and camera serve every recording.
class FramePlayer {
  public:
    FramePlayer(Core& core, Player& player, Camera& camera);
    // The level must outlive the player; without one, the core's level one.
    FramePlayer(Core& core, const Level& level, Player& player, Camera& camera);

    // The state the frame played from `before` with `keys` and `motion` ends in.
    FrameState play(const FrameState& before, unsigned keys, const MotionParams& motion);
    // Plays the take's recorded frames that have not been played, in order, up to `frame`
    // and at most `most` of them; whether the take's states then reach `frame` (or its end).
    bool playRecorded(Recording& take, std::int64_t frame, std::int64_t most);

  private:
    Core& core;
    const Level* level;  // null: the core's level one, at its current unit
    Player& player;
    Camera& camera;
};
