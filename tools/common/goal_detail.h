// The goal language's field table and comparison, shared by its parser (goal_parser.cpp) and
// its evaluation (goal_evaluation.cpp) only; not part of the tools library's interface.
#pragma once

#include "goal.h"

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

int findField(std::string_view name);
bool compare(double value, GoalOp op, double number);

}  // namespace goal_detail
