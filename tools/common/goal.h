#pragma once

#include "common/csv.h"
#include "common/script.h"

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

class Level;

// Goals: conditions on the state at the end of a frame, shared by platform-solve's --goal and
// the scripts' check lines.

// What the parser accepts, as --help prints it.
constexpr const char* kGoalGrammar =
    "  goal      = condition [and condition]...\n"
    "  condition = FIELD OP NUMBER   a field of the CSV: frame posX posY velX velY onGround\n"
    "                                hitCeiling sprinting sprintJump powerTimer cameraX\n"
    "            | touch N           the player's rectangle touches object N of the level,\n"
    "                                counted from 1 in the level's order, edges and corners\n"
    "                                included\n"
    "            | stand N           on the ground on top of object N: onGround is 1, the\n"
    "                                player's bottom is the object's top and they share a\n"
    "                                pixel across\n"
    "            | inside X Y W H    the player's rectangle lies within that rectangle, in\n"
    "                                world pixels (W and H at least 1)\n"
    "  OP        = == != < <= > >=\n"
    "  NUMBER    = a decimal number (-12, 0.5, 1e3); a velocity is compared with the float\n"
    "              nearest the number, so the CSV's text of a velocity equals it; N, X, Y,\n"
    "              W and H are whole numbers\n"
    "  Words are separated by blanks; an operator needs none (posX>=560).\n";

enum class GoalOp { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

struct GoalCondition {
    // kCompare, then one value for each row of goal_detail.h's kConditionKinds, in its order.
    enum class Kind { kCompare, kTouch, kStand, kInside };
    Kind kind;
    int field;      // kCompare: an index into the fields, goalFieldName gives its name
    GoalOp op;      // kCompare
    double number;  // kCompare
    int object;     // kTouch, kStand: counted from 1
    SDL_Rect box;   // kTouch, kStand: the object's rectangle; kInside: the given one
};

struct Goal {
    std::vector<GoalCondition> conditions;
    std::string text;  // as given, blanks at either end taken off
};

// Reads a goal; `objects` are the level's rectangles in its order, which touch and stand count.
// A bad goal leaves its reason in `error`.
bool parseGoal(std::string_view text, const std::vector<SDL_Rect>& objects, Goal& goal,
               std::string& error);
// The same before the level is known: touch and stand take any object number, and bindGoal
// gives them their objects.
bool parseGoal(std::string_view text, Goal& goal, std::string& error);
bool bindGoal(Goal& goal, const std::vector<SDL_Rect>& objects, std::string& error);
// A script's check line: its condition and its line in the script, counted from 1.
struct CheckLine {
    std::int64_t line;
    Goal goal;
};

// Binds a script's check lines to the level's objects before its first frame; a bad one is
// described in `error` with its line.
bool bindChecks(std::vector<CheckLine>& checks, const std::vector<SDL_Rect>& objects,
                ScriptError& error);

// Whether every condition holds of the frame's row.
bool goalHolds(const Goal& goal, const FrameRow& row);
bool conditionHolds(const GoalCondition& condition, const FrameRow& row);

// The values the goal's conditions read, for a message: "posX 480, velY -12.8000002".
std::string goalValues(const Goal& goal, const FrameRow& row);

// Whether a condition compares the frame's number, which no state holds.
bool goalNamesFrame(const Goal& goal);

const char* goalFieldName(int field);
// The field of that name, or -1.
int goalFieldIndex(std::string_view name);
int goalFieldCount();

// A level's objects in its order, in world pixels, as touch and stand count them.
std::vector<SDL_Rect> objectBoxes(const Level& level);
