#pragma once

#include "constants.h"
#include "entity.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Level one's layout. The frame builds these objects in this order, every frame, and each
// sees the corrections made by those before it, so the order is part of the level.
struct LevelObject {
    int kind;  // kSolidBlock or kPowerupKind
    int x;     // grid units
    int y;     // grid units
    int w;     // grid units; a power-up has a size of its own and ignores w and h
    int h;     // grid units
};

constexpr int kLevelWidthUnits = 36;  // grid units
constexpr int kSpawnX = 100;          // pixels, not grid units
constexpr int kSpawnY = 100;          // pixels, not grid units

constexpr LevelObject kFloatingBlock{kSolidBlock, 8, 7, 2, 2};
constexpr LevelObject kLeftPillar{kSolidBlock, 4, 9, 1, 2};
constexpr LevelObject kRightPillar{kSolidBlock, 6, 9, 1, 2};
constexpr LevelObject kLeftGroundStrip{kSolidBlock, 0, 11, 16, 1};
constexpr LevelObject kRightGroundStrip{kSolidBlock, 20, 11, 16, 1};
constexpr LevelObject kLevelOnePowerup{kPowerupKind, 13, 8, 0, 0};

constexpr LevelObject kLevelOne[] = {
    kFloatingBlock,   kLeftPillar,       kRightPillar,
    kLeftGroundStrip, kRightGroundStrip, kLevelOnePowerup,
};

// An object's rectangle in world pixels for a grid unit of `unit` pixels.
constexpr SDL_Rect worldRect(const LevelObject& object, int unit) {
    if (object.kind == kPowerupKind) {
        return SDL_Rect{object.x * unit, object.y * unit, kPowerupSize, kPowerupSize};
    }
    return SDL_Rect{object.x * unit, object.y * unit, object.w * unit, object.h * unit};
}

// A level as the frame plays it: its objects in world pixels, in the level's order (the order
// the frame builds and resolves them), its width and the player's spawn point. For a large
// level it keeps its objects in cells of the world as well, so that the frame can find the few
// that touch the player or show on screen without going through them all.
class Level {
  public:
    struct Object {
        int kind;       // kSolidBlock or kPowerupKind
        SDL_Rect rect;  // world pixels; a power-up's is made kPowerupSize square
    };

    // How the frame resolves the player: against every object, or against the objects that
    // touch it (the same to the bit; see Core::buildNear). `automatic` chooses by the number
    // of objects.
    enum class Resolution { automatic, everyObject, nearPlayer };

    Level(std::vector<Object> objects, int width, SDL_Point spawn,
          Resolution resolution = Resolution::automatic);

    const std::vector<Object>& objects() const { return objects_; }
    int width() const { return width_; }        // pixels, what the camera scrolls over
    SDL_Point spawn() const { return spawn_; }  // the player's top-left corner, world pixels
    Resolution resolution() const { return resolution_; }  // never automatic

    // The first object from index `from` on, in the level's order, whose rectangle touches or
    // overlaps `area` (edges included); objects().size() when there is none. Only for a level
    // that resolves near the player.
    std::size_t nextTouching(std::size_t from, const SDL_Rect& area) const;
    // Replaces `found` with the objects whose rectangles touch or overlap `area`, in the
    // level's order, each once. Only for a level that resolves near the player.
    void objectsMeeting(const SDL_Rect& area, std::vector<std::uint32_t>& found) const;

  private:
    std::vector<Object> objects_;
    int width_;
    SDL_Point spawn_;
    Resolution resolution_;

    // The cells: a grid over the objects' extent, each cell listing, in the level's order, the
    // objects that meet it; objects too large for the grid are listed apart and always looked at.
    std::int64_t left_ = 0;  // pixels, the grid's left and top edges
    std::int64_t top_ = 0;
    std::int64_t cellWidth_ = 1;  // pixels
    std::int64_t cellHeight_ = 1;
    std::int64_t columns_ = 0;
    std::int64_t rows_ = 0;
    std::vector<std::uint32_t>
        cellStart_;  // cell c lists cellObjects_[cellStart_[c]] up to [c + 1]
    std::vector<std::uint32_t> cellObjects_;
    std::vector<std::uint32_t> large_;

    void buildCells();
    // Calls visit(cell) for every cell that `area` meets, edges included.
    template <typename Visit>
    void forEachCell(const SDL_Rect& area, Visit visit) const;
};
// Level one for a grid unit of `unit` pixels, built from kLevelOne.
Level buildLevelOne(int unit);
