#pragma once

#include "lab/level_history.h"
#include "level.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>

constexpr int kHandleReach = 5;  // pixels from a corner within which a press takes the corner

// What the mouse and the panel do to the level in the lab's edit mode, in world pixels. A press
// on an object selects it and dragging moves it; a press near a corner of the selected block
// drags that corner, resizing the block; a press on the spawn point's marker (the player's box
// there) moves the spawn; a press on empty space drags out a new block, added last in the
// level's order. Moves and sizes go by whole pixels, or to the grid while `snap` is on. Every
// change goes to the history, each drag as one edit, and keeps the level one that a level file
// holds.
class LevelEditor {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    LevelHistory history;
    bool snap = false;
    int unit;                      // pixels, the grid snapped to
    std::size_t selected = kNone;  // the object selected, by its place in the level's order
    bool spawnSelected = false;

    LevelEditor(const Level& level, int unit);

    // The mouse's left button pressed, moved while held, and released, at `at`.
    void press(SDL_Point at);
    void drag(SDL_Point at);
    void release(SDL_Point at);
    bool dragging() const { return grip != Grip::kNone; }
    // The block being dragged out, once it has a size.
    std::optional<SDL_Rect> newBlock() const;

    // The panel's edits, of the object selected where they name none.
    void select(std::size_t index);
    void place(const SDL_Rect& rect);  // its rectangle, as typed
    void remove();
    void moveInOrder(std::size_t to);   // to the place `to` in the level's order
    void addPowerup(SDL_Point centre);  // a new one last in the order, selected
    void moveSpawn(SDL_Point at);
    // Undoes or redoes an edit and selects what it changed; false when there was none.
    bool undo();
    bool redo();

    // The corner `corner` (0 top left, 1 top right, 2 bottom right, 3 bottom left) of `rect`,
    // and which corner of the selected block `at` is near, if any.
    static SDL_Point corner(const SDL_Rect& rect, int corner);
    int cornerNear(SDL_Point at) const;
    // The object the mouse would take at `at`: the last one in the level's order that holds
    // the point, since the frame draws it over those before it; kNone when there is none.
    std::size_t objectAt(SDL_Point at) const;
    // The spawn point's marker: the player's box where it spawns.
    SDL_Rect spawnBox() const;

  private:
    enum class Grip { kNone, kMove, kCorner, kSpawn, kNewBlock };
    Grip grip = Grip::kNone;
    int gripCorner = 0;
    SDL_Point start{};           // where the drag began
    SDL_Rect original{};         // the object, or the spawn's box, as the drag found it
    std::uint64_t dragName = 0;  // the history's name for the drag going on
    std::uint64_t drags = 0;
    bool added = false;  // whether the block dragged out is in the level yet

    int toGrid(int pixels) const;
    SDL_Rect newBlockTo(SDL_Point at) const;
    void selectChange(const LevelEdit& edit, bool undone);
};

// The rectangle kept within what a level file holds: edges within kMaxLevelCoordinate, a block
// at least a pixel each way.
SDL_Rect withinLevelFile(SDL_Rect rect, bool block);
