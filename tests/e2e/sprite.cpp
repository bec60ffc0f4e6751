/*
 * Turns a decoded sheet into pixels a test can expect on screen. Frames lie side by side, and the
 * other methods read them through pixel(), so load() has to succeed first. Drawing needs exact
 * colours, while the two queries look only at alpha.
 */
#include "sprite.h"

#include <optional>

namespace e2e {

constexpr int kFrames = 3;  // frames the game's sheet holds: normal, overlay, powered
constexpr std::uint32_t kOpaqueAlpha = 0xff;  // a pixel the renderer copies unblended

namespace {

std::uint32_t alpha(std::uint32_t argb) {
    return argb >> 24;
}

}  // namespace

bool Sprite::load(const std::filesystem::path& path, std::string* error) {
    std::optional<support::Picture> loaded = support::loadPng(path, error);
    if (!loaded) {
        return false;
    }
    // With 40-pixel frames the sheet must be at least 120 x 40; a larger one passes, its extra
    // pixels unread. A rejected sheet leaves sheet_ as it was.
    if (loaded->width < kFrames * kSize || loaded->height < kSize) {
        *error = "sheet smaller than three frames";
        return false;
    }
    sheet_ = std::move(*loaded);
    return true;
}

void Sprite::draw(support::Expected& scene, int x, int y, bool overlay) const {
    // Frame 1 goes second so that its pixels replace frame 0's; where it is clear, frame 0 stays.
    for (int frame = 0; frame <= (overlay ? 1 : 0); ++frame) {
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                const std::uint32_t value = pixel(frame, column, row);
                if (alpha(value) == kOpaqueAlpha) {
                    scene.set(x + column, y + row, value);
                } else if (alpha(value) != 0) {
                    scene.set(x + column, y + row, support::Expected::kAnyColour);
                }
            }
        }
    }
}

int Sprite::firstOpaqueRow() const {
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            if (alpha(pixel(0, column, row)) == kOpaqueAlpha) {
                return row;
            }
        }
    }
    // No opaque pixel at all: the result is one past the last row.
    return kSize;
}

std::vector<std::pair<int, int>> Sprite::overlayPixels() const {
    std::vector<std::pair<int, int>> result;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            if (alpha(pixel(1, column, row)) != 0) {
                result.emplace_back(column, row);
            }
        }
    }
    return result;
}

}  // namespace e2e
