#include "csv.h"

#include "camera.h"
#include "player.h"
#include "script.h"

#include <charconv>
#include <cstring>

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* putFlag(char* at, bool flag) {
    *at++ = flag ? '1' : '0';
    *at++ = ',';
    return at;
}

template <typename Integer>
char* putInteger(char* at, char* end, Integer value) {
    return std::to_chars(at, end, value).ptr;
}

}  // namespace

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
    char* const end = buffer + kCsvRowCapacity;
    char* at = putInteger(buffer, end, row.frame);
    *at++ = ',';
    at = put(at, keyNamesView(row.keys));
    *at++ = ',';
    at = putInteger(at, end, row.posX);
    *at++ = ',';
    at = putInteger(at, end, row.posY);
    *at++ = ',';
    at = formatFloat(row.velX, at);
    *at++ = ',';
    at = formatFloat(row.velY, at);
    *at++ = ',';
    at = putFlag(at, row.onGround);
    at = putFlag(at, row.hitCeiling);
    at = putFlag(at, row.sprinting);
    at = putFlag(at, row.sprintJump);
    at = putInteger(at, end, row.powerTimer);
    *at++ = ',';
    at = putInteger(at, end, row.cameraX);
    *at++ = '\n';
    *at = '\0';  // for callers that hand the row on as a C string
    return static_cast<std::size_t>(at - buffer);
}

std::string_view columnName(int column) {
    std::string_view names(kCsvHeader);
    names.remove_suffix(1);  // the line end
    for (int i = 0; i < column; ++i) {
        names.remove_prefix(names.find(',') + 1);
    }
    return names.substr(0, names.find(','));
}
