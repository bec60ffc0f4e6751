// The goal language's evaluation: a goal's conditions judged on a frame's row, the values it
// looks at, and the field table's names.
#include "common/goal.h"

#include "common/goal_detail.h"
#include "common/message.h"
#include "constants.h"
#include "level.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace goal_detail;

namespace goal_detail {

bool compare(double value, GoalOp op, double number) {
    switch (op) {
        case GoalOp::kEqual:
            return value == number;
        case GoalOp::kNotEqual:
            return value != number;
        case GoalOp::kLess:
            return value < number;
        case GoalOp::kLessEqual:
            return value <= number;
        case GoalOp::kGreater:
            return value > number;
        case GoalOp::kGreaterEqual:
            return value >= number;
    }
    return false;
}

}  // namespace goal_detail

namespace {

std::string fieldValue(int field, const FrameRow& row) {
    if (field == kVelXField || field == kVelYField) {
        char text[kFloatTextCapacity];
        const float velocity = field == kVelXField ? row.velX : row.velY;
        return std::string(text, formatFloat(velocity, text));
    }
    return std::to_string(static_cast<long long>(kFields[field].value(row)));
}

}  // namespace

bool conditionHolds(const GoalCondition& condition, const FrameRow& row) {
    if (condition.kind == GoalCondition::Kind::kCompare) {
        return compare(kFields[condition.field].value(row), condition.op, condition.number);
    }
    return kindOf(condition.kind).holds(condition.box, row);
}

bool goalHolds(const Goal& goal, const FrameRow& row) {
    for (const GoalCondition& condition : goal.conditions) {
        if (!conditionHolds(condition, row)) {
            return false;
        }
    }
    return true;
}

std::string goalValues(const Goal& goal, const FrameRow& row) {
    std::vector<int> fields;
    const auto add = [&fields](int field) {
        for (const int seen : fields) {
            if (seen == field) {
                return;
            }
        }
        fields.push_back(field);
    };
    for (const GoalCondition& condition : goal.conditions) {
        if (condition.kind == GoalCondition::Kind::kCompare) {
            add(condition.field);
            continue;
        }
        add(kPosXField);
        add(kPosYField);
        if (kindOf(condition.kind).alsoNames >= 0) {
            add(kindOf(condition.kind).alsoNames);
        }
    }
    std::string text;
    for (const int field : fields) {
        text += (text.empty() ? "" : ", ") + std::string(kFields[field].name) + " " +
                fieldValue(field, row);
    }
    return text;
}

bool goalNamesFrame(const Goal& goal) {
    for (const GoalCondition& condition : goal.conditions) {
        if (condition.kind == GoalCondition::Kind::kCompare && condition.field == kFrameField) {
            return true;
        }
    }
    return false;
}

int goalFieldIndex(std::string_view name) {
    return findField(name);
}

const char* goalFieldName(int field) {
    return kFields[field].name;
}

int goalFieldCount() {
    return kFieldCount;
}

std::vector<SDL_Rect> objectBoxes(const Level& level) {
    std::vector<SDL_Rect> boxes;
    for (const Level::Object& object : level.objects()) {
        boxes.push_back(object.rect);
    }
    return boxes;
}
