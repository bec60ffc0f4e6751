#pragma once

#include "float_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class Camera;
class Player;

constexpr const char* kCsvHeader =
    "frame,keys,posX,posY,velX,velY,onGround,hitCeiling,sprinting,sprintJump,powerTimer,"
    "cameraX\n";
constexpr int kCsvColumns = 12;
constexpr std::size_t kCsvRowCapacity = 256;  // bytes, enough for the widest row

// The state printed for one frame, taken after the frame is complete.
struct FrameRow {
    std::int64_t frame;
    unsigned keys;
    int posX;
    int posY;
    float velX;
    float velY;
    bool onGround;
    bool hitCeiling;
    bool sprinting;
    bool sprintJump;
    int powerTimer;
    int cameraX;
};

FrameRow frameRow(std::int64_t frame, unsigned keys, const Player& player, const Camera& camera);

// Writes the row, its line end and a terminating NUL into `buffer` (kCsvRowCapacity bytes);
// returns its length without the NUL.
std::size_t formatRow(const FrameRow& row, char* buffer);

// The name of a column, counted from 0.
std::string_view columnName(int column);
