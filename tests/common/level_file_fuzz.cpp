// libFuzzer's entry for the reader of Tiled maps: any bytes either give a level the game can
// play (sizes of at least a pixel, every edge within the exact range) or one line saying why not.
#include "common/level_file.h"

#include "entity.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool withinRange(std::int64_t edge) {
    return edge >= -kMaxLevelCoordinate && edge <= kMaxLevelCoordinate;
}

bool playable(const Level& level) {
    if (level.width() < 1 || !withinRange(level.width())) {
        return false;
    }
    for (const Level::Object& object : level.objects()) {
        const SDL_Rect& r = object.rect;
        if ((object.kind != kSolidBlock && object.kind != kPowerupKind) || r.w < 1 || r.h < 1 ||
            !withinRange(r.x) || !withinRange(r.y) || !withinRange(std::int64_t{r.x} + r.w) ||
            !withinRange(std::int64_t{r.y} + r.h)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<Level> level = parseLevelText(text, error);
    if (level ? !playable(*level) : (error.empty() || error.find('\n') != std::string::npos)) {
        std::abort();
    }
    return 0;
}
