#include "common/exact_state.h"

#include "common/key_state.h"
#include "core.h"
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

ExactState snapshot(const Player& player, SDL_Point spawn) {
    ExactState state{};
    state.posX = player.spawnPending ? spawn.x : player.posX;
    state.posY = player.spawnPending ? spawn.y : player.posY;
    state.velXBits = bitsOf(player.velX);
    state.velYBits = bitsOf(player.velY);
    state.timerFlags = static_cast<std::uint32_t>(player.powerTimer) << kTimerShift |
                       (player.onGround ? kStateOnGround : 0u) |
                       (player.hitCeiling ? kStateHitCeiling : 0u) |
                       (player.sprintJump ? kStateSprintJump : 0u);
    return state;
}

ExactState snapshot(const Player& player, int spawnX, int spawnY) {
    return snapshot(player, SDL_Point{spawnX, spawnY});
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

StateStep::StateStep(const Core& core, const Level& level, const Player& prototype)
    : player(prototype), camera(level.width(), core.screenWidth), core(core), level(level), keys{} {
    this->core.renderer = nullptr;
    // The player draws through the core's slot: this copy's, which stays null.
    player.renderer = &this->core.renderer;
    player.texture.setRenderer(&this->core.renderer);
}

StateStep::StateStep(Core& core, const Player& prototype)
    : StateStep(core, core.levelOne(), prototype) {}

void StateStep::play(const ExactState& from, unsigned keyBits) {
    restore(player, from);
    holdKeys(keys, keyBits);
    core.levelStep(level, player, camera, keys);
}
