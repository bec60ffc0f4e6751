#pragma once

#include "level.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One change to a level, with what it replaced, so that it can be taken back.
struct LevelEdit {
    enum class Kind { kPlace, kAdd, kRemove, kReorder, kSpawn };

    Kind kind;
    std::size_t index = 0;   // the object placed, added (its place), removed or reordered
    std::size_t to = 0;      // kReorder: the object's place after the edit
    Level::Object before{};  // kPlace: the object as it was; kRemove: the object removed
    Level::Object after{};   // kPlace: the object as it became; kAdd: the object added
    SDL_Point spawnBefore{};
    SDL_Point spawnAfter{};
    std::uint64_t serial = 0;  // which state of the level it led to; see LevelHistory::serial
    std::uint64_t drag = 0;    // the drag it was made by; 0 for none
};

// The level being edited and every edit of the session, taken back (undo) and made again (redo)
// in order. The order of the objects is part of the level: the frame builds and resolves them
// in it.
class LevelHistory {
  public:
    explicit LevelHistory(const Level& level);

    const std::vector<Level::Object>& objects() const { return objects_; }
    int width() const { return width_; }
    SDL_Point spawn() const { return spawn_; }
    // The level as it now is, for the frame to play; built again after each change.
    std::shared_ptr<const Level> level() const { return built_; }

    // The edits. Each one forgets the edits undone before it. An edit made with the `drag` of
    // the last edit (any number but 0, the same for every step of one drag of the mouse)
    // replaces that edit instead, keeping what it replaced and its kind (an object added by a
    // drag is placed by its later steps), so that one undo takes the whole drag back. An edit
    // that would change nothing is no edit. A power-up keeps its own size, whatever the
    // rectangle says.
    void place(std::size_t index, const SDL_Rect& rect, std::uint64_t drag = 0);
    void add(std::size_t index, const Level::Object& object, std::uint64_t drag = 0);
    void remove(std::size_t index);
    // Moves the object at `from` to the place `to`, the others keeping their order.
    void reorder(std::size_t from, std::size_t to);
    void moveSpawn(SDL_Point at, std::uint64_t drag = 0);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // Takes back the last edit, or makes the last one undone again, and gives it (valid until
    // the next change); null when there is none.
    const LevelEdit* undo();
    const LevelEdit* redo();

    // Names the state the level is in: it changes with every change of the level, and an undo
    // gives back the name the level had before the edit undone.
    std::uint64_t serial() const { return done_.empty() ? 0 : done_.back().serial; }
    // Whether the level differs from the one last saved, or from the one read if none was.
    bool unsaved() const { return serial() != savedSerial_; }
    // The drag that made the last edit not undone; 0 for none.
    std::uint64_t lastDrag() const { return done_.empty() ? 0 : done_.back().drag; }
    void markSaved() { savedSerial_ = serial(); }

  private:
    std::vector<Level::Object> objects_;
    int width_;
    SDL_Point spawn_;
    std::vector<LevelEdit> done_;
    std::vector<LevelEdit> undone_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t savedSerial_ = 0;
    std::shared_ptr<const Level> built_;

    void make(LevelEdit edit);
    void apply(const LevelEdit& edit, bool forward);
    void build();
};
