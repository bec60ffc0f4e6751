#include "lab/overlays.h"

#include "common/ghost_colour.h"
#include "constants.h"
#include "level.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

constexpr SDL_Color kBoxColour{255, 0, 0, 255};
constexpr SDL_Color kPathColour{255, 255, 255, 255};
constexpr SDL_Color kObjectColour{255, 0, 255, 255};
constexpr SDL_Color kConcernedColour{255, 255, 0, 255};  // as platform-check's pictures outline it
// Pixels: far beyond the view on every side, and far from the int range's ends.
constexpr std::int64_t kFarOff = 1 << 20;

namespace {

void setColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

// A world coordinate shifted by `offset`, in 64 bits: a player fallen for a long time is near
// the end of the int range. Anything that far away is off the view either way.
int onScreen(std::int64_t world, std::int64_t offset) {
    return static_cast<int>(std::clamp(world + offset, -kFarOff, kFarOff));
}

}  // namespace

void Overlays::draw(SDL_Renderer* renderer, const Recording& recording, const Level& level,
                    const SDL_Rect& view) const {
    const std::int64_t frame = recording.position;
    if (frame == 0 || !(box || path || objects)) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &view);
    const FrameState& now = recording.current();
    const FrameState& before = recording.states[static_cast<std::size_t>(frame - 1)];
    // The objects are drawn with this frame's camera, the player with the one before it.
    const std::int64_t left = std::int64_t{view.x} - now.cameraX;
    if (objects) {
        setColour(renderer, kObjectColour);
        // Only those in view: a long level has many more.
        const auto& all = level.objects();
        for (std::size_t i = 0; i < all.size(); ++i) {
            SDL_Rect r = all[i].rect;
            r.x = onScreen(r.x, left);
            if (r.x < view.x + view.w && std::int64_t{r.x} + r.w > view.x) {
                const bool apart = static_cast<std::size_t>(concerned) == i;
                if (apart) {
                    setColour(renderer, kConcernedColour);
                }
                SDL_RenderDrawRect(renderer, &r);
                if (apart) {
                    setColour(renderer, kObjectColour);
                }
            }
        }
    }
    if (path) {
        setColour(renderer, kPathColour);
        const std::int64_t half = kPlayerSize / 2;
        const std::int64_t first = std::max<std::int64_t>(1, frame - kPathFrames);
        for (std::int64_t f = first; f < frame; ++f) {
            const FrameState& a = recording.states[static_cast<std::size_t>(f)];
            const FrameState& b = recording.states[static_cast<std::size_t>(f + 1)];
            SDL_RenderDrawLine(renderer, onScreen(a.posX, left + half),
                               onScreen(a.posY, view.y + half), onScreen(b.posX, left + half),
                               onScreen(b.posY, view.y + half));
        }
    }
    if (box) {
        setColour(renderer, kBoxColour);
        const SDL_Rect drawn{onScreen(now.rectX, std::int64_t{view.x} - before.cameraX),
                             onScreen(now.rectY, view.y), kPlayerSize, kPlayerSize};
        SDL_RenderDrawRect(renderer, &drawn);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

void Overlays::drawGhost(SDL_Renderer* renderer, const Recording& live, const Recording& ghost,
                         const SDL_Rect& view) const {
    const std::int64_t frame = live.position;
    if (frame == 0 || frame > ghost.played()) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &view);
    setColour(renderer, kGhostColour);
    const FrameState& now = live.current();
    const FrameState& before = live.states[static_cast<std::size_t>(frame - 1)];
    // Both in the live camera's view, as the live path and box are drawn.
    const std::int64_t left = std::int64_t{view.x} - now.cameraX;
    const std::int64_t half = kPlayerSize / 2;
    const std::int64_t first = std::max<std::int64_t>(1, frame - kPathFrames);
    for (std::int64_t f = first; f < frame; ++f) {
        const FrameState& a = ghost.states[static_cast<std::size_t>(f)];
        const FrameState& b = ghost.states[static_cast<std::size_t>(f + 1)];
        SDL_RenderDrawLine(renderer, onScreen(a.posX, left + half), onScreen(a.posY, view.y + half),
                           onScreen(b.posX, left + half), onScreen(b.posY, view.y + half));
    }
    const FrameState& shown = ghost.states[static_cast<std::size_t>(frame)];
    const SDL_Rect drawn{onScreen(shown.rectX, std::int64_t{view.x} - before.cameraX),
                         onScreen(shown.rectY, view.y), kPlayerSize, kPlayerSize};
    SDL_RenderDrawRect(renderer, &drawn);
    SDL_RenderSetClipRect(renderer, nullptr);
}
