#pragma once

#include "common/exact_state.h"

#include <SDL.h>

#include <atomic>
#include <string>

class Level;
class Player;
class Workers;

// How far a frame can move the player on one level with one set of parameters, from the
// states a search from `start` reaches within its frames, as position_bound.cpp proves it.
struct PositionBound {
    bool holds = false;        // the invariant held: the bounds below are in force
    std::string failure;       // where it did not, for the statement
    int unreachable = 0;       // frames leaving it that no state the invariant allows can start
    int across = 0;            // pixels posX moves at most in a frame
    int slowAcross = 0;        // the same while the player is slow (unpowered, |velX| < top + 1)
    int up = 0;                // pixels posY falls at most in a frame
    int down = 0;              // pixels posY rises at most in a frame, within the search's frames
    float slowSpeed = 0;       // |velX| below which a state with a timer of 0 is slow
    bool powerupLast = false;  // the power-up is the last object: a pickup ends where it was
    SDL_Rect powerup{0, 0, 0, 0};  // the pickup's rectangle, when there is one
    int width = 0;                 // the player's size
    int height = 0;
};

// Checks the invariant exhaustively over every position near the level's blocks and every
// displacement the motion gives within `frames` frames of `start`, playing each frame's
// collisions with the game's own resolution; gives the bounds it proves, or where it failed.
// A set `stop` ends the check within a row of positions, with no bound.
PositionBound provePositionBound(const Level& level, const Player& prototype,
                                 const ExactState& start, int frames, Workers& workers,
                                 const std::atomic<bool>* stop = nullptr);

// Whether the state has the invariant's property on the level (used by the tests).
bool hasInvariant(const Level& level, const Player& prototype, const ExactState& state);
