#pragma once

#include "check/check_run.h"
#include "check/properties.h"
#include "sweep/sweep_range.h"

#include <string>
#include <vector>

// What a sweep proved of one goal at one value.
struct GoalCell {
    enum class Kind { kOptimal, kNoneWithin, kNoneEver, kGaveUp, kNotRun } kind = Kind::kNotRun;
    int frames = 0;  // kOptimal: the fewest; kGaveUp: the fewest found, 0 for none
    int proven = 0;  // no script of this many frames or fewer reaches it (all but kOptimal)
};

// What the check found of one property at one value.
struct PropertyCell {
    bool failed = false;
    std::string finding;  // the first finding's script, when --findings wrote it
};

// The sweep's answers, a row for each value or pair of values.
struct SweepTable {
    std::vector<VariedParam> varied;
    std::vector<std::string> goals;                // each goal's text, a column of its own
    std::vector<Property> properties;              // checked, a column each; none without --check
    std::vector<std::vector<std::size_t>> rows;    // per row, the value's place in each varied
    std::vector<std::vector<GoalCell>> goalCells;  // [row][goal]
    std::vector<std::vector<PropertyCell>> propertyCells;  // [row][property]

    // The row's values as NAME=VALUE, joined by commas: "gravity=650,jumpSpeed=500".
    std::string rowName(std::size_t row) const;
};

// A goal cell's fields in the table: its frames, empty when no script is known, and what is
// proven: "optimal", "none within 40 (proven)", "gave up: none within 78 (proven)", ...
std::string goalCellFrames(const GoalCell& cell);
std::string goalCellProof(const GoalCell& cell);

// The table as CSV: a header line, then a line for each row: its values, for each goal its
// frames and what is proven, for each property passed or failed.
std::string tableText(const SweepTable& table);
