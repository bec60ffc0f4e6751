#pragma once

#include "camera.h"
#include "core.h"
#include "player.h"

#include <SDL.h>

#include <cstdint>

class Level;

// A player's exact state: every field that the next frame's rules read, and nothing else, so
// that two players in equal states play every later frame alike, whatever keys are held. The
// fields left out are written before the rules read them, or read only by the drawing:
// - rect.x, rect.y, prevX, prevY: the frame step sets them from posX and posY first thing;
// - sprinting: the motion step sets it afresh (only the drawing reads the previous one);
// - the camera's position: the camera follows the player before anything reads it (only the
//   player's drawing reads the previous one), so the frame's cameraX follows from posX;
// - spawnPending: a player waiting to spawn plays as one standing at the spawn point, with
//   its construction's velocities and flags, and the snapshot says so;
// - width, height, the movement parameters: the same in every state of one run.
// The tests play both ways with random values in every left-out field.
struct ExactState {
    std::int32_t posX;
    std::int32_t posY;
    std::uint32_t velXBits;  // velX's bits: the CSV prints -0 and 0 apart
    std::uint32_t velYBits;
    std::uint32_t timerFlags;  // powerTimer << kTimerShift | the three flag bits below

    bool operator==(const ExactState& other) const {
        return posX == other.posX && posY == other.posY && velXBits == other.velXBits &&
               velYBits == other.velYBits && timerFlags == other.timerFlags;
    }
    bool operator!=(const ExactState& other) const { return !(*this == other); }
};
static_assert(sizeof(ExactState) == 20, "a state is five 32-bit words");

constexpr std::uint32_t kStateOnGround = 1u;
constexpr std::uint32_t kStateHitCeiling = 2u;
constexpr std::uint32_t kStateSprintJump = 4u;
constexpr int kTimerShift = 3;  // the power-up timer, at most kMaxPowerTimer, above the flags
constexpr std::int32_t kMaxPowerTimer = (1 << (32 - kTimerShift)) - 1;  // frames

// The state the player is in at the end of a frame; a player still waiting to spawn is taken
// at `spawn`, where its first frame puts it. The timer must lie in [0, kMaxPowerTimer], which
// the movement parameters' range keeps it in.
ExactState snapshot(const Player& player, SDL_Point spawn);
ExactState snapshot(const Player& player, int spawnX, int spawnY);
// Puts the player into the state; its left-out fields keep whatever they hold.
void restore(Player& player, const ExactState& state);
std::int32_t powerTimerOf(const ExactState& state);

// A hash of every bit of the state, for tables of states.
inline std::uint64_t stateHash(const ExactState& state) {
    const auto mix = [](std::uint64_t x) {
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ull;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ull;
        return x ^ (x >> 32);
    };
    const std::uint64_t position = static_cast<std::uint32_t>(state.posX) |
                                   std::uint64_t{static_cast<std::uint32_t>(state.posY)} << 32;
    const std::uint64_t velocity = state.velXBits | std::uint64_t{state.velYBits} << 32;
    return mix(mix(position ^ 0x9e3779b97f4a7c15ull) + velocity + mix(state.timerFlags));
}

// One frame of a level played headless from an exact state: the game's own frame rules with
// the given keys, and a player, a camera and a copy of the core of its own, whose renderer slot
// holds null. Steps on several threads at once share only the level, which they only read.
class StateStep {
  public:
    Player player;
    Camera camera;

    // `prototype` gives the movement parameters; the level must outlive the step.
    StateStep(const Core& core, const Level& level, const Player& prototype);
    // The same on level one.
    StateStep(Core& core, const Player& prototype);
    // Plays one frame from `from` with `keyBits` (kKeyLeft, ...) held; player and camera then
    // hold the frame's end.
    void play(const ExactState& from, unsigned keyBits);

  private:
    Core core;
    const Level& level;
    Uint8 keys[SDL_NUM_SCANCODES];
};
