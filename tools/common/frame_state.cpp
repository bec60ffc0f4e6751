#include "frame_state.h"

#include "camera.h"
#include "player.h"

FrameState spawnState() {
    FrameState state{};
    state.spawnPending = true;
    return state;
}

FrameState captureState(const Player& player, const Camera& camera) {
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

void restoreState(const FrameState& state, Player& player, Camera& camera) {
    player.posX = state.posX;
    player.posY = state.posY;
    player.prevX = state.prevX;
    player.prevY = state.prevY;
    player.rect.x = state.rectX;
    player.rect.y = state.rectY;
    player.powerTimer = state.powerTimer;
    camera.posX = state.cameraX;
    player.velX = state.velX;
    player.velY = state.velY;
    player.onGround = state.onGround;
    player.hitCeiling = state.hitCeiling;
    player.sprinting = state.sprinting;
    player.sprintJump = state.sprintJump;
    player.spawnPending = state.spawnPending;
}
