// The goal language's field table and comparison, shared by its parser (goal_parser.cpp) and
// its evaluation (goal_evaluation.cpp) only; not part of the tools library's interface.
#pragma once

#include "common/goal.h"
#include "constants.h"

#include <iterator>

namespace goal_detail {

// The CSV's numeric columns; keys is text and has no place in a comparison.
struct GoalField {
    const char* name;
    double (*value)(const FrameRow& row);
};

constexpr GoalField kFields[] = {
    {"frame", [](const FrameRow& row) { return static_cast<double>(row.frame); }},
    {"posX", [](const FrameRow& row) { return static_cast<double>(row.posX); }},
    {"posY", [](const FrameRow& row) { return static_cast<double>(row.posY); }},
    {"velX", [](const FrameRow& row) { return static_cast<double>(row.velX); }},
    {"velY", [](const FrameRow& row) { return static_cast<double>(row.velY); }},
    {"onGround", [](const FrameRow& row) { return row.onGround ? 1.0 : 0.0; }},
    {"hitCeiling", [](const FrameRow& row) { return row.hitCeiling ? 1.0 : 0.0; }},
    {"sprinting", [](const FrameRow& row) { return row.sprinting ? 1.0 : 0.0; }},
    {"sprintJump", [](const FrameRow& row) { return row.sprintJump ? 1.0 : 0.0; }},
    {"powerTimer", [](const FrameRow& row) { return static_cast<double>(row.powerTimer); }},
    {"cameraX", [](const FrameRow& row) { return static_cast<double>(row.cameraX); }},
};
constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);
constexpr int kFrameField = 0;
constexpr int kPosXField = 1;
constexpr int kPosYField = 2;
constexpr int kVelXField = 3;
constexpr int kVelYField = 4;
constexpr int kOnGroundField = 5;

// Sums of pixel edges, in 64 bits so that no rectangle near the int range wraps.
constexpr long long farEdge(int low, int size) {
    return static_cast<long long>(low) + size;
}

// Each condition but a comparison, which starts with its field's name instead of a word: its
// word, what follows it (an object number, bound to that object's rectangle, or a rectangle's X
// Y W H), whether it holds of the player's rectangle against `box`, and the field a failed
// check names besides posX and posY (-1 for none).
struct ConditionKind {
    GoalCondition::Kind kind;
    const char* word;
    bool namesObject;
    bool (*holds)(const SDL_Rect& box, const FrameRow& row);
    int alsoNames;
};

constexpr ConditionKind kConditionKinds[] = {
    {GoalCondition::Kind::kTouch, "touch", true,
     [](const SDL_Rect& box, const FrameRow& row) {
         return row.posX <= farEdge(box.x, box.w) && box.x <= farEdge(row.posX, kPlayerSize) &&
                row.posY <= farEdge(box.y, box.h) && box.y <= farEdge(row.posY, kPlayerSize);
     },
     -1},
    {GoalCondition::Kind::kStand, "stand", true,
     [](const SDL_Rect& box, const FrameRow& row) {
         return row.onGround && farEdge(row.posY, kPlayerSize) == box.y &&
                row.posX < farEdge(box.x, box.w) && farEdge(row.posX, kPlayerSize) > box.x;
     },
     kOnGroundField},
    {GoalCondition::Kind::kInside, "inside", false,
     [](const SDL_Rect& box, const FrameRow& row) {
         return box.x <= row.posX && farEdge(row.posX, kPlayerSize) <= farEdge(box.x, box.w) &&
                box.y <= row.posY && farEdge(row.posY, kPlayerSize) <= farEdge(box.y, box.h);
     },
     -1},
};

constexpr bool kindsInEnumOrder() {
    for (std::size_t i = 0; i < std::size(kConditionKinds); ++i) {
        if (static_cast<std::size_t>(kConditionKinds[i].kind) != i + 1) {
            return false;
        }
    }
    return true;
}
static_assert(kindsInEnumOrder(), "one row for each Kind after kCompare, in the enum's order");

// The row of a condition other than a comparison.
constexpr const ConditionKind& kindOf(GoalCondition::Kind kind) {
    return kConditionKinds[static_cast<std::size_t>(kind) - 1];
}

int findField(std::string_view name);
bool compare(double value, GoalOp op, double number);

}  // namespace goal_detail
