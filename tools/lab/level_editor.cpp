#include "lab/level_editor.h"

#include "common/level_file.h"
#include "constants.h"
#include "entity.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool holds(const SDL_Rect& r, SDL_Point at) {
    return at.x >= r.x && at.x < std::int64_t{r.x} + r.w && at.y >= r.y &&
           at.y < std::int64_t{r.y} + r.h;
}

int clampCoordinate(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, -kMaxLevelCoordinate, kMaxLevelCoordinate));
}

}  // namespace

SDL_Rect withinLevelFile(SDL_Rect rect, bool block) {
    if (block) {
        rect.w = std::clamp(rect.w, 1, kMaxLevelCoordinate);
        rect.h = std::clamp(rect.h, 1, kMaxLevelCoordinate);
    } else {
        rect.w = kPowerupSize;
        rect.h = kPowerupSize;
    }
    rect.x = std::clamp(rect.x, -kMaxLevelCoordinate, kMaxLevelCoordinate - rect.w);
    rect.y = std::clamp(rect.y, -kMaxLevelCoordinate, kMaxLevelCoordinate - rect.h);
    return rect;
}

LevelEditor::LevelEditor(const Level& level, int unit) : history(level), unit(unit) {}

int LevelEditor::toGrid(int pixels) const {
    if (!snap) {
        return pixels;
    }
    // To the nearest grid line, halves away from zero alike on both sides of 0.
    const std::int64_t half = unit / 2;
    const std::int64_t p = pixels;
    const std::int64_t lines = p >= 0 ? (p + half) / unit : -((-p + half) / unit);
    return clampCoordinate(lines * unit);
}

SDL_Point LevelEditor::corner(const SDL_Rect& rect, int which) {
    const bool right = which == 1 || which == 2;
    const bool bottom = which == 2 || which == 3;
    return SDL_Point{right ? rect.x + rect.w : rect.x, bottom ? rect.y + rect.h : rect.y};
}

int LevelEditor::cornerNear(SDL_Point at) const {
    const std::vector<Level::Object>& objects = history.objects();
    if (selected >= objects.size() || objects[selected].kind != kSolidBlock) {
        return -1;
    }
    for (int which = 0; which < 4; ++which) {
        const SDL_Point c = corner(objects[selected].rect, which);
        if (std::abs(std::int64_t{at.x} - c.x) <= kHandleReach &&
            std::abs(std::int64_t{at.y} - c.y) <= kHandleReach) {
            return which;
        }
    }
    return -1;
}

std::size_t LevelEditor::objectAt(SDL_Point at) const {
    const std::vector<Level::Object>& objects = history.objects();
    for (std::size_t i = objects.size(); i > 0; --i) {
        if (holds(objects[i - 1].rect, at)) {
            return i - 1;
        }
    }
    return kNone;
}

SDL_Rect LevelEditor::spawnBox() const {
    return SDL_Rect{history.spawn().x, history.spawn().y, kPlayerSize, kPlayerSize};
}

void LevelEditor::press(SDL_Point at) {
    start = at;
    dragName = ++drags;
    added = false;
    const int near = cornerNear(at);
    if (near >= 0) {
        grip = Grip::kCorner;
        gripCorner = near;
        original = history.objects()[selected].rect;
        return;
    }
    if (holds(spawnBox(), at)) {
        grip = Grip::kSpawn;
        original = spawnBox();
        selected = kNone;
        spawnSelected = true;
        return;
    }
    spawnSelected = false;
    selected = objectAt(at);
    if (selected != kNone) {
        grip = Grip::kMove;
        original = history.objects()[selected].rect;
        return;
    }
    grip = Grip::kNewBlock;
}

SDL_Rect LevelEditor::newBlockTo(SDL_Point at) const {
    const int x0 = toGrid(start.x);
    const int y0 = toGrid(start.y);
    const int x1 = toGrid(at.x);
    const int y1 = toGrid(at.y);
    return SDL_Rect{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

std::optional<SDL_Rect> LevelEditor::newBlock() const {
    if (grip != Grip::kNewBlock || !added) {
        return std::nullopt;
    }
    return history.objects()[selected].rect;
}

void LevelEditor::drag(SDL_Point at) {
    const std::int64_t dx = std::int64_t{at.x} - start.x;
    const std::int64_t dy = std::int64_t{at.y} - start.y;
    switch (grip) {
        case Grip::kNone:
            return;
        case Grip::kMove: {
            const bool block = history.objects()[selected].kind == kSolidBlock;
            SDL_Rect moved = original;
            moved.x = toGrid(clampCoordinate(original.x + dx));
            moved.y = toGrid(clampCoordinate(original.y + dy));
            history.place(selected, withinLevelFile(moved, block), dragName);
            return;
        }
        case Grip::kCorner: {
            // The corner dragged goes to the mouse, the one across from it stays.
            const SDL_Point across = corner(original, (gripCorner + 2) % 4);
            const SDL_Point from = corner(original, gripCorner);
            const int x = toGrid(clampCoordinate(from.x + dx));
            const int y = toGrid(clampCoordinate(from.y + dy));
            const bool right = gripCorner == 1 || gripCorner == 2;
            const bool bottom = gripCorner == 2 || gripCorner == 3;
            SDL_Rect resized{};
            resized.x = right ? across.x : std::min(x, across.x - 1);
            resized.w = right ? std::max(x - across.x, 1) : across.x - resized.x;
            resized.y = bottom ? across.y : std::min(y, across.y - 1);
            resized.h = bottom ? std::max(y - across.y, 1) : across.y - resized.y;
            history.place(selected, withinLevelFile(resized, true), dragName);
            return;
        }
        case Grip::kSpawn: {
            SDL_Rect moved = original;
            moved.x = toGrid(clampCoordinate(original.x + dx));
            moved.y = toGrid(clampCoordinate(original.y + dy));
            moved = withinLevelFile(moved, true);
            history.moveSpawn(SDL_Point{moved.x, moved.y}, dragName);
            return;
        }
        case Grip::kNewBlock: {
            const SDL_Rect rect = newBlockTo(at);
            if (rect.w == 0 || rect.h == 0) {
                return;
            }
            const SDL_Rect kept = withinLevelFile(rect, true);
            if (!added) {
                selected = history.objects().size();
                history.add(selected, Level::Object{kSolidBlock, kept}, dragName);
                added = true;
            } else {
                history.place(selected, kept, dragName);
            }
            return;
        }
    }
}

void LevelEditor::release(SDL_Point at) {
    drag(at);
    grip = Grip::kNone;
    added = false;
}

void LevelEditor::select(std::size_t index) {
    selected = index < history.objects().size() ? index : kNone;
    spawnSelected = false;
}

void LevelEditor::place(const SDL_Rect& rect) {
    if (selected < history.objects().size()) {
        history.place(selected,
                      withinLevelFile(rect, history.objects()[selected].kind == kSolidBlock));
    }
}

void LevelEditor::remove() {
    if (selected < history.objects().size()) {
        history.remove(selected);
        selected = kNone;
    }
}

void LevelEditor::moveInOrder(std::size_t to) {
    const std::size_t count = history.objects().size();
    if (selected < count) {
        to = std::min(to, count - 1);
        history.reorder(selected, to);
        selected = to;
    }
}

void LevelEditor::addPowerup(SDL_Point centre) {
    SDL_Rect rect{toGrid(clampCoordinate(std::int64_t{centre.x} - kPowerupSize / 2)),
                  toGrid(clampCoordinate(std::int64_t{centre.y} - kPowerupSize / 2)), 0, 0};
    selected = history.objects().size();
    spawnSelected = false;
    history.add(selected, Level::Object{kPowerupKind, withinLevelFile(rect, false)});
}

void LevelEditor::moveSpawn(SDL_Point at) {
    const SDL_Rect box = withinLevelFile(SDL_Rect{at.x, at.y, kPlayerSize, kPlayerSize}, true);
    history.moveSpawn(SDL_Point{box.x, box.y});
    selected = kNone;
    spawnSelected = true;
}

bool LevelEditor::undo() {
    grip = Grip::kNone;
    const LevelEdit* edit = history.undo();
    if (edit != nullptr) {
        selectChange(*edit, true);
    }
    return edit != nullptr;
}

bool LevelEditor::redo() {
    grip = Grip::kNone;
    const LevelEdit* edit = history.redo();
    if (edit != nullptr) {
        selectChange(*edit, false);
    }
    return edit != nullptr;
}

void LevelEditor::selectChange(const LevelEdit& edit, bool undone) {
    spawnSelected = edit.kind == LevelEdit::Kind::kSpawn;
    switch (edit.kind) {
        case LevelEdit::Kind::kPlace:
            selected = edit.index;
            break;
        case LevelEdit::Kind::kAdd:
            selected = undone ? kNone : edit.index;
            break;
        case LevelEdit::Kind::kRemove:
            selected = undone ? edit.index : kNone;
            break;
        case LevelEdit::Kind::kReorder:
            selected = undone ? edit.index : edit.to;
            break;
        case LevelEdit::Kind::kSpawn:
            selected = kNone;
            break;
    }
}
