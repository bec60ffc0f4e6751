#pragma once

#include "common/float_text.h"
#include "common/frame_state.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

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

// How a column's field is written: the frame number, the keys' letters (a subset of "LRJS" or
// "-"), a whole number, a float as %.9g writes it, or a flag as 0 or 1.
enum class ColumnType { kFrame, kKeys, kInt, kFloat, kFlag };

// One column of the trace: its name in the header, how it is written and where the row holds
// it (the member of its type; the frame and the keys have members of their own).
struct CsvColumn {
    const char* name;
    ColumnType type;
    int FrameRow::*integer;
    float FrameRow::*real;
    bool FrameRow::*flag;
};

// The trace's columns, in their order: the one table the header, the rows, --help and the
// comparison with a stored trace are made from.
constexpr CsvColumn kCsvColumnTable[] = {
    {"frame", ColumnType::kFrame, nullptr, nullptr, nullptr},
    {"keys", ColumnType::kKeys, nullptr, nullptr, nullptr},
    {"posX", ColumnType::kInt, &FrameRow::posX, nullptr, nullptr},
    {"posY", ColumnType::kInt, &FrameRow::posY, nullptr, nullptr},
    {"velX", ColumnType::kFloat, nullptr, &FrameRow::velX, nullptr},
    {"velY", ColumnType::kFloat, nullptr, &FrameRow::velY, nullptr},
    {"onGround", ColumnType::kFlag, nullptr, nullptr, &FrameRow::onGround},
    {"hitCeiling", ColumnType::kFlag, nullptr, nullptr, &FrameRow::hitCeiling},
    {"sprinting", ColumnType::kFlag, nullptr, nullptr, &FrameRow::sprinting},
    {"sprintJump", ColumnType::kFlag, nullptr, nullptr, &FrameRow::sprintJump},
    {"powerTimer", ColumnType::kInt, &FrameRow::powerTimer, nullptr, nullptr},
    {"cameraX", ColumnType::kInt, &FrameRow::cameraX, nullptr, nullptr},
};
constexpr int kCsvColumns = static_cast<int>(std::size(kCsvColumnTable));

// The header line, with its line end.
const std::string& csvHeader();

// Inline, as captureState: a replay takes every frame's row through them.
inline FrameRow frameRow(std::int64_t frame, unsigned keys, const FrameState& state) {
    return FrameRow{frame,
                    keys,
                    state.posX,
                    state.posY,
                    state.velX,
                    state.velY,
                    state.onGround,
                    state.hitCeiling,
                    state.sprinting,
                    state.sprintJump,
                    state.powerTimer,
                    state.cameraX};
}

inline FrameRow frameRow(std::int64_t frame, unsigned keys, const Player& player,
                         const Camera& camera) {
    return frameRow(frame, keys, captureState(player, camera));
}

// Writes the row, its line end and a terminating NUL into `buffer` (kCsvRowCapacity bytes);
// returns its length without the NUL.
std::size_t formatRow(const FrameRow& row, char* buffer);

// The name of a column, counted from 0.
std::string_view columnName(int column);
