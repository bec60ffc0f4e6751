/*
 * Parses goal texts against level one's object rectangles and evaluates the parsed goals on
 * hand-made frame rows. The path is text, then parseGoal, then goalHolds or goalValues on a row,
 * so a failure may lie in the parser or in the evaluation. Refusals are compared as whole
 * messages, so a change of wording needs a change here too. The field list is held against the
 * CSV's columns, which keeps the two in step.
 */
#include "common/goal.h"
#include "common/csv.h"
#include "constants.h"
#include "level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The numbers after touch and stand count these rectangles from 1, in the level's object order.
// The refusals of 0 and 7 below rely on there being six.
const std::vector<SDL_Rect> kBoxes = objectBoxes(buildLevelOne(kScreenWidth / kUnitsAcross));

// The row is value-initialised, so fields not set here are zero. Frame 7 is a value no default
// gives, which lets "frame == 7" prove that the row is read.
FrameRow at(int posX, int posY, bool onGround = false) {
    FrameRow row{};
    row.frame = 7;
    row.posX = posX;
    row.posY = posY;
    row.onGround = onGround;
    return row;
}

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a refusal the
// goal is therefore still evaluated, and the parser's message is already reported.
bool holds(const std::string& text, const FrameRow& row) {
    Goal goal;
    std::string error;
    EXPECT_TRUE(parseGoal(text, kBoxes, goal, error)) << text << ": " << error;
    return goalHolds(goal, row);
}

// Worked by hand from level one's table: the power-up is (520, 320, 20, 20), the floating
// block (320, 280, 80, 80), the left ground strip (0, 440, 640, 40); the player is 40 x 40.
TEST(Goal, TouchStandAndInsideByHand) {
    struct Case {
        const char* goal;
        FrameRow row;
        bool expected;
    };
    // Touch counts shared edges: at x 480 the player's right edge is 520, the power-up's left,
    // while 479 reaches only 519. Stand needs the feet exactly on the top, 400 + 40 = 440, and at
    // least one pixel shared across: -39 + 40 leaves 1, -40 + 40 leaves 0. Inside lets edges
    // coincide, so 600 + 40 = 640 fits and 601 does not.
    const Case cases[] = {
        {"touch 6", at(480, 300), true},   // right edge on the power-up's left edge
        {"touch 6", at(479, 300), false},  // a pixel short
        {"touch 6", at(540, 300), true},   // left edge on its right edge
        {"touch 6", at(541, 300), false},
        {"touch 6", at(480, 280), true},  // corner on corner
        {"touch 6", at(480, 279), false},
        {"touch 6", at(530, 340), true},  // top edge on its bottom edge
        {"touch 6", at(530, 341), false},
        {"stand 4", at(100, 400, true), true},
        {"stand 4", at(100, 400, false), false},  // not on the ground
        {"stand 4", at(100, 399, true), false},   // a pixel above
        {"stand 4", at(-39, 400, true), true},    // one pixel across shared
        {"stand 4", at(-40, 400, true), false},   // only an edge shared
        {"stand 4", at(639, 400, true), true},
        {"stand 4", at(640, 400, true), false},
        {"stand 1", at(281, 240, true), true},
        {"stand 1", at(280, 240, true), false},
        {"stand 1", at(399, 240, true), true},
        {"stand 1", at(400, 240, true), false},
        {"inside 0 0 640 480", at(0, 0), true},
        {"inside 0 0 640 480", at(600, 440), true},
        {"inside 0 0 640 480", at(601, 440), false},
        {"inside 0 0 640 480", at(-1, 0), false},
        {"inside 0 0 40 40", at(0, 0), true},
        {"inside 0 0 39 40", at(0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holds(c.goal, c.row), c.expected)
            << c.goal << " at (" << c.row.posX << ", " << c.row.posY << ")";
    }
}

TEST(Goal, ComparisonsAndConjunctions) {
    FrameRow row = at(560, 400, true);
    row.velX = 12.8f;
    row.velY = -0.0f;
    row.powerTimer = 359;
    row.cameraX = 240;
    struct Case {
        const char* goal;
        bool expected;
    };
    // A number compared with a float field must be rounded to float first. As a double, 12.8f is
    // slightly more than 12.8, so a comparison in double would make "velX > 12.8" true and "velX
    // == 12.8" false.
    const Case cases[] = {
        {"posX >= 560", true},
        {"posX>560", false},
        {"posX != 560", false},
        {"posX <= 560 and posY == 400", true},
        {"posX <= 560 and posY < 400", false},
        {"  onGround == 1\tand powerTimer > 0  ", true},
        {"frame == 7", true},
        {"cameraX == 240", true},
        {"velX == 12.8000002", true},  // the CSV's text of the float
        {"velX == 12.8", true},        // the nearest float is the same
        {"velX > 12.8", false},
        {"velY == 0", true},  // -0 equals 0, as the game's own test of a velocity finds
        {"velY < 0", false},
        {"sprinting == 0 and sprintJump == 0 and hitCeiling == 0", true},
        {"posX >= 5.6e2", true},
        {"posX > -1e9", true},
        {"touch 4 and posX >= 560 and stand 4", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holds(c.goal, row), c.expected) << c.goal;
    }
}

TEST(Goal, BadGoalsAreRefusedWithTheirReason) {
    struct Case {
        std::string goal;
        std::string error;
    };
    // Far past the limit of 64 characters, to show that a message stays short: it quotes 40
    // characters and gives the full length. The case after it is one over the limit, "0." and 63
    // zeros making 65, quoted as "0." and 38 zeros.
    const std::string digits(130000, '1');
    // 1e999 overflows even a double and is refused as no decimal number, while 1e39 is a valid
    // double beyond the largest float, about 3.4e38, and gets a message of its own.
    const Case cases[] = {
        {"", "the goal is empty"},
        {"   ", "the goal is empty"},
        {"posZ > 1", "unknown condition 'posZ' (a field, touch, stand or inside)"},
        {"keys == 1", "keys is not a number: compare another field"},
        {"posX", "the comparison after 'posX' is missing at the end"},
        {"posX >=", "the number after 'posX' is missing at the end"},
        {"posX => 5", "expected one of == != < <= > >= after 'posX', not '=>'"},
        {"posX = 5", "expected one of == != < <= > >= after 'posX', not '='"},
        {"posX >= abc", "'posX' must be compared with a decimal number, not 'abc'"},
        {"posX >= inf", "'posX' must be compared with a decimal number, not 'inf'"},
        {"posX >= 0x10", "'posX' must be compared with a decimal number, not '0x10'"},
        {"posX >= 1e999", "'posX' must be compared with a decimal number, not '1e999'"},
        {"velX < 1e39", "'1e39' is beyond every float 'velX' can hold"},
        {"posX >= " + digits,
         "'posX' must be compared with a number of at most 64 characters, not one of 130000 ('" +
             std::string(40, '1') + "…')"},
        {"posX >= 0." + std::string(63, '0'),
         "'posX' must be compared with a number of at most 64 characters, not one of 65 ('0." +
             std::string(38, '0') + "…')"},
        {"touch 0", "touch needs an object number from 1 to 6, not '0'"},
        {"touch 7", "touch needs an object number from 1 to 6, not '7'"},
        {"stand 1.5", "stand needs an object number from 1 to 6, not '1.5'"},
        {"touch", "touch's object number is missing at the end"},
        {"inside 0 0 0 10", "inside's W must be a whole number of at least 1, not '0'"},
        {"inside 0 0 10", "inside's H is missing at the end"},
        {"inside a 0 10 10", "inside's X must be a whole number, not 'a'"},
        {"posX > 1 or posY > 2", "expected 'and' between conditions, not 'or'"},
        {"posX > 1 and", "a condition must follow 'and'"},
        {"posX > 1 posY > 2", "expected 'and' between conditions, not 'posY'"},
        {"and posX > 1", "unknown condition 'and' (a field, touch, stand or inside)"},
    };
    for (const Case& c : cases) {
        Goal goal;
        std::string error;
        EXPECT_FALSE(parseGoal(c.goal, kBoxes, goal, error)) << c.goal;
        EXPECT_EQ(error, c.error) << c.goal;
    }
}

TEST(Goal, EveryNumericColumnOfTheCsvIsAField) {
    std::vector<std::string> fields;
    for (int i = 0; i < goalFieldCount(); ++i) {
        fields.push_back(goalFieldName(i));
    }
    // The keys column holds text and cannot be compared, so it is left out. The vectors are
    // compared element by element, so the fields must also keep the columns' order.
    std::vector<std::string> columns;
    for (int i = 0; i < kCsvColumns; ++i) {
        if (columnName(i) != "keys") {
            columns.emplace_back(columnName(i));
        }
    }
    EXPECT_EQ(fields, columns);
}

TEST(Goal, ValuesNameWhatTheConditionsRead) {
    FrameRow row = at(496, 343);
    row.velY = 397.600098f;
    Goal goal;
    std::string error;
    ASSERT_TRUE(parseGoal("touch 6 and velY < 0 and posX > 0", kBoxes, goal, error)) << error;
    // The goal does not hold on this row, since velY is positive, yet its values are listed. Both
    // touch and the last comparison read posX, which appears once.
    EXPECT_EQ(goalValues(goal, row), "posX 496, posY 343, velY 397.600098");
    ASSERT_TRUE(parseGoal("stand 4", kBoxes, goal, error)) << error;
    // The same goal object is parsed into again, so velY from the previous goal must be gone.
    EXPECT_EQ(goalValues(goal, row), "posX 496, posY 343, onGround 0");
    EXPECT_FALSE(goalNamesFrame(goal));
    ASSERT_TRUE(parseGoal("posX > 0 and frame >= 10", kBoxes, goal, error)) << error;
    EXPECT_TRUE(goalNamesFrame(goal));
    EXPECT_EQ(goal.text, "posX > 0 and frame >= 10");
}

}  // namespace
