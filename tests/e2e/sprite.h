#pragma once

// Frames of the game's sprite sheet composited over a scene, as the game draws them.

#include "picture.h"
#include "picture_compare.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class Sprite {
  public:
    static constexpr int kSize = 40;  // pixels, a frame's width and height

    bool load(const std::filesystem::path& path, std::string* error);
    // Draws frame 0 at (x, y), and the overlay frame on top when `overlay`. Pixels that are
    // neither opaque nor clear are blended by the renderer, so any colour is accepted there.
    void draw(support::Expected& scene, int x, int y, bool overlay) const;
    // The first row of frame 0 that holds an opaque pixel.
    int firstOpaqueRow() const;
    // Pixels where the overlay frame is not fully transparent, relative to the frame.
    std::vector<std::pair<int, int>> overlayPixels() const;

  private:
    // The sheet's pixels, at least three frames across.
    support::Picture sheet_;
    std::uint32_t pixel(int frame, int x, int y) const { return sheet_.at(frame * kSize + x, y); }
};

}  // namespace e2e
