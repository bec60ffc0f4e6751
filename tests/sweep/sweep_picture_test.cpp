#include "sweep/sweep_picture.h"
#include "picture.h"
#include "sweep/sweep_range.h"
#include "sweep/sweep_table.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using support::argb;

VariedParam varied(const char* text) {
    VariedParam param;
    std::string error;
    EXPECT_TRUE(parseVary(text, param, error)) << error;
    return param;
}

GoalCell cell(GoalCell::Kind kind, int frames) {
    GoalCell made;
    made.kind = kind;
    made.frames = frames;
    return made;
}

std::optional<support::Picture> drawn(const SweepTable& table, const support::TempFolder& folder) {
    const std::string path = folder.file("sweep.png").string();
    std::string error;
    EXPECT_TRUE(writeSweepPicture(path, table, error)) << error;
    std::optional<support::Picture> picture = support::loadPng(path, &error);
    EXPECT_TRUE(picture) << error;
    if (picture) {
        EXPECT_EQ(picture->width, 640);
        EXPECT_EQ(picture->height, 400);
    }
    return picture;
}

// Three values of gravity, 700 to 900, across the 560 pixels between margins of 40; frames from
// 0 at the bottom (y 360) to the most, 100, at the top (y 40). The first goal red, the second
// blue.
TEST(SweepPicture, ChartsEachGoalsFramesProvenFilledBoundedHollow) {
    SweepTable table;
    table.varied.push_back(varied("gravity=700..900:100"));
    table.goals = {"touch 2", "posX >= 130"};
    table.rows = {{0}, {1}, {2}};
    table.goalCells = {
        {cell(GoalCell::Kind::kOptimal, 50), cell(GoalCell::Kind::kNoneWithin, 0)},
        {cell(GoalCell::Kind::kOptimal, 75), cell(GoalCell::Kind::kOptimal, 25)},
        {cell(GoalCell::Kind::kGaveUp, 100), cell(GoalCell::Kind::kOptimal, 25)},
    };
    table.propertyCells.resize(3);
    support::TempFolder folder{"sweep-picture"};
    const auto picture = drawn(table, folder);
    ASSERT_TRUE(picture);
    const std::uint32_t red = argb(255, 64, 64);
    const std::uint32_t blue = argb(64, 160, 255);
    const std::uint32_t black = argb(0, 0, 0);
    EXPECT_EQ(picture->at(40, 200), red);  // 50 at 700, proven: filled
    EXPECT_EQ(picture->at(43, 203), red);
    EXPECT_EQ(picture->at(320, 120), red);   // 75 at 800
    EXPECT_EQ(picture->at(180, 160), red);   // on the line between them
    EXPECT_EQ(picture->at(600, 40), black);  // 100 at 900, bounded: hollow
    EXPECT_EQ(picture->at(596, 40), red);
    EXPECT_EQ(picture->at(320, 280), blue);  // 25 at 800 and 900; nothing at 700
    EXPECT_EQ(picture->at(600, 280), blue);
    EXPECT_EQ(picture->at(460, 280), blue);
    EXPECT_EQ(picture->at(40, 360 - 1), argb(128, 128, 128));  // the axis, nothing on it
    // "0" beside the frames' axis, its top row of 3 font pixels 2 wide ending 4 left of it.
    EXPECT_EQ(picture->at(30, 350), argb(128, 128, 128));
    EXPECT_EQ(picture->at(35, 351), argb(128, 128, 128));
    EXPECT_EQ(picture->at(320, 25), argb(255, 255, 255));  // the game's gravity, 800
    EXPECT_EQ(picture->at(320, 375), argb(255, 255, 255));
}

// Two values of topSpeed across and two of gravity up: cells of 48 pixels from (40, 40), the
// first gravity at the bottom. Frames from blue (the fewest, 20) to yellow (the most, 40).
TEST(SweepPicture, HeatMapsTheFirstGoalOverTheGridWithUnreachableCellsAndTheGamesValues) {
    SweepTable table;
    table.varied.push_back(varied("topSpeed=150..200:50"));
    table.varied.push_back(varied("gravity=800..900:100"));
    table.goals = {"posX >= 130"};
    table.rows = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    table.goalCells = {{cell(GoalCell::Kind::kNoneWithin, 0)},
                       {cell(GoalCell::Kind::kGaveUp, 30)},
                       {cell(GoalCell::Kind::kOptimal, 20)},
                       {cell(GoalCell::Kind::kOptimal, 40)}};
    table.propertyCells.resize(4);
    support::TempFolder folder{"sweep-heat-map"};
    const auto picture = drawn(table, folder);
    ASSERT_TRUE(picture);
    // topSpeed 150, gravity 800: none, grey crossed in black.
    EXPECT_EQ(picture->at(40 + 10, 88 + 30), argb(64, 64, 64));
    EXPECT_EQ(picture->at(40 + 10, 88 + 10), argb(0, 0, 0));
    EXPECT_EQ(picture->at(40 + 37, 88 + 10), argb(0, 0, 0));
    // topSpeed 150, gravity 900: bounded at 30, half way, its centre hollow.
    EXPECT_EQ(picture->at(40 + 2, 40 + 2), argb(128, 128, 128));
    EXPECT_EQ(picture->at(40 + 24, 40 + 24), argb(0, 0, 0));
    EXPECT_EQ(picture->at(88 + 24, 88 + 24), argb(0, 0, 255));    // 200, 800: 20, the fewest
    EXPECT_EQ(picture->at(88 + 24, 40 + 24), argb(255, 255, 0));  // 200, 900: 40, the most
    // The game's values, topSpeed 200 and gravity 800, ticked beside the grid.
    EXPECT_EQ(picture->at(112, 145), argb(255, 255, 255));
    EXPECT_EQ(picture->at(25, 112), argb(255, 255, 255));
    EXPECT_EQ(picture->at(300, 300), argb(0, 0, 0));
}

}  // namespace
