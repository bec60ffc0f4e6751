#include "lab/level_history.h"

#include "constants.h"
#include "entity.h"

#include <algorithm>
#include <utility>

namespace {

bool sameObject(const Level::Object& a, const Level::Object& b) {
    return a.kind == b.kind && a.rect.x == b.rect.x && a.rect.y == b.rect.y &&
           a.rect.w == b.rect.w && a.rect.h == b.rect.h;
}

bool samePoint(SDL_Point a, SDL_Point b) {
    return a.x == b.x && a.y == b.y;
}

// As the level holds it: every object that is not a block is a power-up of its own size.
Level::Object asHeld(Level::Object object) {
    if (object.kind != kSolidBlock) {
        object.rect.w = kPowerupSize;
        object.rect.h = kPowerupSize;
    }
    return object;
}

void moveObject(std::vector<Level::Object>& objects, std::size_t from, std::size_t to) {
    const auto at = [&objects](std::size_t index) {
        return objects.begin() + static_cast<std::ptrdiff_t>(index);
    };
    if (from < to) {
        std::rotate(at(from), at(from + 1), at(to + 1));
    } else {
        std::rotate(at(to), at(from), at(from + 1));
    }
}

// Whether the edit leaves the level as it found it.
bool changesNothing(const LevelEdit& edit) {
    switch (edit.kind) {
        case LevelEdit::Kind::kPlace:
            return sameObject(edit.before, edit.after);
        case LevelEdit::Kind::kReorder:
            return edit.index == edit.to;
        case LevelEdit::Kind::kSpawn:
            return samePoint(edit.spawnBefore, edit.spawnAfter);
        case LevelEdit::Kind::kAdd:
        case LevelEdit::Kind::kRemove:
            return false;
    }
    return false;
}

}  // namespace

LevelHistory::LevelHistory(const Level& level)
    : objects_(level.objects()), width_(level.width()), spawn_(level.spawn()) {
    build();
}

void LevelHistory::place(std::size_t index, const SDL_Rect& rect, std::uint64_t drag) {
    LevelEdit edit{LevelEdit::Kind::kPlace};
    edit.index = index;
    edit.before = objects_[index];
    edit.after = asHeld(Level::Object{edit.before.kind, rect});
    edit.drag = drag;
    make(edit);
}

void LevelHistory::add(std::size_t index, const Level::Object& object, std::uint64_t drag) {
    LevelEdit edit{LevelEdit::Kind::kAdd};
    edit.index = index;
    edit.after = asHeld(object);
    edit.drag = drag;
    make(edit);
}

void LevelHistory::remove(std::size_t index) {
    LevelEdit edit{LevelEdit::Kind::kRemove};
    edit.index = index;
    edit.before = objects_[index];
    make(edit);
}

void LevelHistory::reorder(std::size_t from, std::size_t to) {
    LevelEdit edit{LevelEdit::Kind::kReorder};
    edit.index = from;
    edit.to = to;
    make(edit);
}

void LevelHistory::moveSpawn(SDL_Point at, std::uint64_t drag) {
    LevelEdit edit{LevelEdit::Kind::kSpawn};
    edit.spawnBefore = spawn_;
    edit.spawnAfter = at;
    edit.drag = drag;
    make(edit);
}

void LevelHistory::make(LevelEdit edit) {
    const bool continues = edit.drag != 0 && !done_.empty() && done_.back().drag == edit.drag;
    if (continues) {
        // The drag's first step said what it replaced, and what kind of edit the drag is (a
        // block dragged out is added by its first step and placed by the others); the level
        // goes back to what it was before the drag first.
        const LevelEdit first = done_.back();
        apply(first, false);
        done_.pop_back();
        edit.kind = first.kind;
        edit.before = first.before;
        edit.spawnBefore = first.spawnBefore;
    } else if (changesNothing(edit)) {
        return;
    }
    if (!changesNothing(edit)) {
        edit.serial = nextSerial_++;
        apply(edit, true);
        done_.push_back(edit);
    }
    undone_.clear();
    build();
}

const LevelEdit* LevelHistory::undo() {
    if (done_.empty()) {
        return nullptr;
    }
    undone_.push_back(done_.back());
    done_.pop_back();
    apply(undone_.back(), false);
    build();
    return &undone_.back();
}

const LevelEdit* LevelHistory::redo() {
    if (undone_.empty()) {
        return nullptr;
    }
    done_.push_back(undone_.back());
    undone_.pop_back();
    apply(done_.back(), true);
    build();
    return &done_.back();
}

void LevelHistory::apply(const LevelEdit& edit, bool forward) {
    const auto at = [this](std::size_t index) {
        return objects_.begin() + static_cast<std::ptrdiff_t>(index);
    };
    switch (edit.kind) {
        case LevelEdit::Kind::kPlace:
            objects_[edit.index] = forward ? edit.after : edit.before;
            break;
        case LevelEdit::Kind::kAdd:
            if (forward) {
                objects_.insert(at(edit.index), edit.after);
            } else {
                objects_.erase(at(edit.index));
            }
            break;
        case LevelEdit::Kind::kRemove:
            if (forward) {
                objects_.erase(at(edit.index));
            } else {
                objects_.insert(at(edit.index), edit.before);
            }
            break;
        case LevelEdit::Kind::kReorder:
            if (forward) {
                moveObject(objects_, edit.index, edit.to);
            } else {
                moveObject(objects_, edit.to, edit.index);
            }
            break;
        case LevelEdit::Kind::kSpawn:
            spawn_ = forward ? edit.spawnAfter : edit.spawnBefore;
            break;
    }
}

void LevelHistory::build() {
    built_ = std::make_shared<const Level>(objects_, width_, spawn_);
}
