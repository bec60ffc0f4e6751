#include "common/frame_state.h"

#include "camera.h"
#include "player.h"

FrameState spawnState() {
    FrameState state{};
    state.spawnPending = true;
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
