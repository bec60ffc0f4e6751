// Edit mode's overlay: every object's rectangle, the selected one's corners and the spawn point
// drawn over the view.

#include "lab/edit_mode.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/level_file.h"
#include "common/level_writer.h"
#include "common/message.h"
#include "common/motion_field.h"
#include "constants.h"
#include "entity.h"
#include "lab/lab.h"
#include "lab/panel.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

constexpr SDL_Color kEditColour{255, 0, 255, 255};        // every object's rectangle
constexpr SDL_Color kSelectedColour{255, 255, 255, 255};  // the selected one and its corners
constexpr SDL_Color kSpawnColour{255, 160, 0, 255};       // the spawn point's marker
constexpr int kHandleSize = 2 * kHandleReach + 1;         // pixels, a corner's square
// Pixels: far beyond the view on every side, and far from the int range's ends.
constexpr std::int64_t kFarOff = 1 << 20;

namespace {

void setColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

// A world rectangle in the view, in 64 bits and held far off it when it lies far away.
SDL_Rect inView(const SDL_Rect& r, std::int64_t left, std::int64_t top) {
    const auto at = [](std::int64_t v) {
        return static_cast<int>(std::clamp(v, -kFarOff, kFarOff));
    };
    const std::int64_t x = r.x + left;
    const std::int64_t y = r.y + top;
    return SDL_Rect{at(x), at(y), at(x + r.w) - at(x), at(y + r.h) - at(y)};
}

}  // namespace

void EditMode::drawOverlay(SDL_Renderer* renderer, const SDL_Rect& view, int cameraX) const {
    if (!on || !editor) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &view);
    const std::int64_t left = std::int64_t{view.x} - cameraX;
    const std::vector<Level::Object>& objects = editor->history.objects();
    setColour(renderer, kEditColour);
    for (const Level::Object& object : objects) {
        const SDL_Rect r = inView(object.rect, left, view.y);
        SDL_RenderDrawRect(renderer, &r);
    }
    if (editor->selected < objects.size()) {
        const Level::Object& object = objects[editor->selected];
        setColour(renderer, kSelectedColour);
        const SDL_Rect r = inView(object.rect, left, view.y);
        SDL_RenderDrawRect(renderer, &r);
        if (object.kind == kSolidBlock) {
            for (int which = 0; which < 4; ++which) {
                const SDL_Point c = LevelEditor::corner(object.rect, which);
                const SDL_Rect handle = inView(
                    SDL_Rect{c.x - kHandleReach, c.y - kHandleReach, kHandleSize, kHandleSize},
                    left, view.y);
                SDL_RenderFillRect(renderer, &handle);
            }
        }
    }
    setColour(renderer, editor->spawnSelected ? kSelectedColour : kSpawnColour);
    const SDL_Rect spawn = inView(editor->spawnBox(), left, view.y);
    SDL_RenderDrawRect(renderer, &spawn);
    SDL_RenderDrawLine(renderer, spawn.x, spawn.y, spawn.x + spawn.w - 1, spawn.y + spawn.h - 1);
    SDL_RenderDrawLine(renderer, spawn.x + spawn.w - 1, spawn.y, spawn.x, spawn.y + spawn.h - 1);
    SDL_RenderSetClipRect(renderer, nullptr);
}
