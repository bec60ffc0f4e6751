#include "sprite_sheet.h"

#include "constants.h"

#include <unistd.h>

#include <cstddef>

std::string spriteSheetPath() {
    if (access(kSpriteSheet, R_OK) == 0) {
        return kSpriteSheet;
    }
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        return kSpriteSheet;
    }
    std::string beside(exe, static_cast<std::size_t>(length));
    beside = beside.substr(0, beside.rfind('/') + 1) + kSpriteSheet;
    return access(beside.c_str(), R_OK) == 0 ? beside : kSpriteSheet;
}
