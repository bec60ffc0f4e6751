#pragma once

#include "camera.h"
#include "player.h"

#include <cstdint>

// Everything one frame leaves for the next: the player's simulation fields and the camera's
// position. Restoring it puts level one back exactly where that frame ended.
struct FrameState {
    std::int32_t posX;
    std::int32_t posY;
    std::int32_t prevX;
    std::int32_t prevY;
    std::int32_t rectX;  // where the frame drew the player, before the camera's offset
    std::int32_t rectY;
    std::int32_t powerTimer;
    std::int32_t cameraX;
    float velX;
    float velY;
    bool onGround;
    bool hitCeiling;
    bool sprinting;
    bool sprintJump;
    bool spawnPending;
};

// Kept for every frame of a recording, so it stays small.
static_assert(sizeof(FrameState) <= 48, "a frame's state is a few dozen bytes");

// The state before the first frame: a player still waiting to spawn, the camera at 0.
FrameState spawnState();
// Inline: a replay captures every frame's row through it.
inline FrameState captureState(const Player& player, const Camera& camera) {
    FrameState state{};
    state.posX = player.posX;
    state.posY = player.posY;
    state.prevX = player.prevX;
    state.prevY = player.prevY;
    state.rectX = player.rect.x;
    state.rectY = player.rect.y;
    state.powerTimer = player.powerTimer;
    state.cameraX = camera.posX;
    state.velX = player.velX;
    state.velY = player.velY;
    state.onGround = player.onGround;
    state.hitCeiling = player.hitCeiling;
    state.sprinting = player.sprinting;
    state.sprintJump = player.sprintJump;
    state.spawnPending = player.spawnPending;
    return state;
}
void restoreState(const FrameState& state, Player& player, Camera& camera);
