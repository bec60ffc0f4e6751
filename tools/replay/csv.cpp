#include "csv.h"

#include "camera.h"
#include "player.h"
#include "script.h"

#include <cinttypes>
#include <cstdio>

FrameRow frameRow(std::int64_t frame, unsigned keys, const Player& player, const Camera& camera) {
    return FrameRow{frame,
                    keys,
                    player.posX,
                    player.posY,
                    player.velX,
                    player.velY,
                    player.onGround,
                    player.hitCeiling,
                    player.sprinting,
                    player.sprintJump,
                    player.powerTimer,
                    camera.posX};
}

std::size_t formatRow(const FrameRow& row, char* buffer) {
    // %.9g gives every float back exactly when it is read again.
    const int length = std::snprintf(
        buffer, kCsvRowCapacity, "%" PRId64 ",%s,%d,%d,%.9g,%.9g,%d,%d,%d,%d,%d,%d\n", row.frame,
        keyNames(row.keys).c_str(), row.posX, row.posY, static_cast<double>(row.velX),
        static_cast<double>(row.velY), row.onGround ? 1 : 0, row.hitCeiling ? 1 : 0,
        row.sprinting ? 1 : 0, row.sprintJump ? 1 : 0, row.powerTimer, row.cameraX);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}
