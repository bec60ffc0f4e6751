/*
 * Holds a table-driven description of level edits and two ways to compare frames. A case pairs one
 * edit with rows of expected state; makeEdit turns the edit into a single call on the history, and
 * expectRow then checks a re-played frame against its row. sameState instead compares two played
 * runs with each other, so it also covers fields the rows lack.
 */
#pragma once

// Level one edited as the lab's level history edits it, and the runs the model plays on the
// edited levels (tests/model/edit_tables.py).

#include "common/frame_state.h"
#include "entity.h"
#include "lab/level_history.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

enum class EditKind { kPlace, kAdd, kRemove, kReorder, kSpawn };

// An edit as the level history makes it.
struct EditStep {
    EditKind kind;
    std::size_t index;
    // Read for kReorder alone; the other kinds ignore it.
    std::size_t to;
    int objectKind;
    // kPlace and kAdd pass on the whole rectangle, kSpawn just its x and y.
    SDL_Rect rect;
};

struct EditFrame {
    std::int64_t frame;
    int posX;
    int posY;
    float velX;
    float velY;
    bool onGround;
    bool hitCeiling;
    bool sprinting;
    bool sprintJump;
    int powerTimer;
    int cameraX;
};

struct EditCase {
    const char* what;
    const char* script;
    EditStep edit;
    std::int64_t firstDifference;  // the first frame the edit changes
    // Holds count rows and starts at frame 1, so rows[0] is matched with states[1] of a recording.
    const EditFrame* rows;
    std::size_t count;
};

#include "edit_runs.inc"

// The frame's state, field by field, the floats bit for bit.
inline bool sameBits(float a, float b) {
    // Stricter than == for zeros: 0.0f and -0.0f differ here, while a NaN equals itself if its
    // bits match.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameState(const FrameState& a, const FrameState& b) {
    return a.posX == b.posX && a.posY == b.posY && a.prevX == b.prevX && a.prevY == b.prevY &&
           a.rectX == b.rectX && a.rectY == b.rectY && a.powerTimer == b.powerTimer &&
           a.cameraX == b.cameraX && sameBits(a.velX, b.velX) && sameBits(a.velY, b.velY) &&
           a.onGround == b.onGround && a.hitCeiling == b.hitCeiling && a.sprinting == b.sprinting &&
           a.sprintJump == b.sprintJump && a.spawnPending == b.spawnPending;
}

inline void expectRow(const FrameState& s, const EditFrame& want) {
    EXPECT_EQ(s.posX, want.posX);
    EXPECT_EQ(s.posY, want.posY);
    // The stream rounds to six digits by default, so a failure in the last bits can print two
    // equal numbers.
    EXPECT_TRUE(sameBits(s.velX, want.velX)) << s.velX << " against " << want.velX;
    EXPECT_TRUE(sameBits(s.velY, want.velY)) << s.velY << " against " << want.velY;
    EXPECT_EQ(s.onGround, want.onGround);
    EXPECT_EQ(s.hitCeiling, want.hitCeiling);
    EXPECT_EQ(s.sprinting, want.sprinting);
    EXPECT_EQ(s.sprintJump, want.sprintJump);
    EXPECT_EQ(s.powerTimer, want.powerTimer);
    EXPECT_EQ(s.cameraX, want.cameraX);
}

// Makes the edit in the history.
inline void makeEdit(LevelHistory& history, const EditStep& edit) {
    switch (edit.kind) {
        case EditKind::kPlace:
            history.place(edit.index, edit.rect);
            break;
        case EditKind::kAdd:
            history.add(edit.index, Level::Object{edit.objectKind, edit.rect});
            break;
        case EditKind::kRemove:
            history.remove(edit.index);
            break;
        case EditKind::kReorder:
            history.reorder(edit.index, edit.to);
            break;
        case EditKind::kSpawn:
            history.moveSpawn(SDL_Point{edit.rect.x, edit.rect.y});
            break;
    }
}
