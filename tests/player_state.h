#pragma once

// A player's and its camera's state as tests compare it between two runs of the same frames.

#include "camera.h"
#include "player.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

inline std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Everything that carries from frame to frame, floats as their bits.
inline std::string stateOf(const Player& p, const Camera& camera) {
    std::ostringstream out;
    out << "pos " << p.posX << "," << p.posY << " prev " << p.prevX << "," << p.prevY << " rect "
        << p.rect.x << "," << p.rect.y << "," << p.rect.w << "," << p.rect.h << " vel " << std::hex
        << floatBits(p.velX) << "," << floatBits(p.velY) << std::dec << " ground " << p.onGround
        << " ceiling " << p.hitCeiling << " sprinting " << p.sprinting << " sprintJump "
        << p.sprintJump << " spawn " << p.spawnPending << " timer " << p.powerTimer << " camera "
        << camera.posX;
    return out.str();
}
