#include "exact_state.h"

#include "core.h"
#include "key_state.h"
#include "level.h"

#include <cstring>

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

ExactState snapshot(const Player& player, int spawnX, int spawnY) {
    ExactState state{};
    state.posX = player.spawnPending ? spawnX : player.posX;
    state.posY = player.spawnPending ? spawnY : player.posY;
    state.velXBits = bitsOf(player.velX);
    state.velYBits = bitsOf(player.velY);
    state.timerFlags = static_cast<std::uint32_t>(player.powerTimer) << kTimerShift |
                       (player.onGround ? kStateOnGround : 0u) |
                       (player.hitCeiling ? kStateHitCeiling : 0u) |
                       (player.sprintJump ? kStateSprintJump : 0u);
    return state;
}

void restore(Player& player, const ExactState& state) {
    player.spawnPending = false;
    player.posX = state.posX;
    player.posY = state.posY;
    player.velX = floatOf(state.velXBits);
    player.velY = floatOf(state.velYBits);
    player.powerTimer = powerTimerOf(state);
    player.onGround = (state.timerFlags & kStateOnGround) != 0;
    player.hitCeiling = (state.timerFlags & kStateHitCeiling) != 0;
    player.sprintJump = (state.timerFlags & kStateSprintJump) != 0;
}

std::int32_t powerTimerOf(const ExactState& state) {
    return static_cast<std::int32_t>(state.timerFlags >> kTimerShift);
}

StateStep::StateStep(Core& core, const Player& prototype)
    : player(prototype),
      camera(kLevelWidthUnits * core.unit, core.screenWidth),
      core(core),
      keys{} {}

void StateStep::play(const ExactState& from, unsigned keyBits) {
    restore(player, from);
    holdKeys(keys, keyBits);
    core.levelOneStep(player, camera, keys);
}
