/*
 * Turns the results of a sweep into text: a CSV table of all rows, and the short label of a single
 * row that the progress report also uses. The header and each line walk the parameters, goals and
 * properties in the same order, so the columns line up as long as a row's goalCells and
 * propertyCells hold one cell per goal and per property. A goal takes two columns, its frames and
 * its proof.
 */
#include "sweep/sweep_table.h"

namespace {

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside the field is doubled: a"b comes out as "a""b".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string goalCellFrames(const GoalCell& cell) {
    // A search that gave up may still have found a script, though not one proven shortest; 0
    // frames there means it found none.
    const bool known = cell.kind == GoalCell::Kind::kOptimal ||
                       (cell.kind == GoalCell::Kind::kGaveUp && cell.frames > 0);
    return known ? std::to_string(cell.frames) : std::string();
}

std::string goalCellProof(const GoalCell& cell) {
    const std::string within = "none within " + std::to_string(cell.proven) + " (proven)";
    switch (cell.kind) {
        case GoalCell::Kind::kOptimal:
            return "optimal";
        case GoalCell::Kind::kNoneWithin:
            return within;
        case GoalCell::Kind::kNoneEver:
            return "none ever (proven)";
        case GoalCell::Kind::kGaveUp:
            return "gave up: " + within;
        case GoalCell::Kind::kNotRun:
            // A goal not run gives an empty field, so the line keeps its number of columns.
            break;
    }
    return "";
}

std::string SweepTable::rowName(std::size_t row) const {
    std::string name;
    for (std::size_t p = 0; p < varied.size(); ++p) {
        // The row holds places, not values: place 1 in the texts 600, 650 gives 650.
        name += (p == 0 ? "" : ",") + std::string(varied[p].param->name) + "=" +
                varied[p].texts[rows[row][p]];
    }
    return name;
}

std::string tableText(const SweepTable& table) {
    std::string text;
    std::string separator;
    for (const VariedParam& varied : table.varied) {
        text += separator + varied.param->name;
        separator = ",";
    }
    for (const std::string& goal : table.goals) {
        text += "," + field(goal + " frames") + "," + field(goal + " proven");
    }
    for (const Property property : table.properties) {
        text += "," + std::string(propertyName(property));
    }
    text += "\n";
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        // The header loop leaves a comma here, which would start the line with an empty field.
        separator.clear();
        for (std::size_t p = 0; p < table.varied.size(); ++p) {
            text += separator + table.varied[p].texts[table.rows[row][p]];
            separator = ",";
        }
        for (const GoalCell& cell : table.goalCells[row]) {
            text += "," + goalCellFrames(cell) + "," + field(goalCellProof(cell));
        }
        for (const PropertyCell& cell : table.propertyCells[row]) {
            const std::string verdict = !cell.failed           ? "passed"
                                        : cell.finding.empty() ? "failed"
                                                               : "failed: " + cell.finding;
            text += "," + field(verdict);
        }
        text += "\n";
    }
    return text;
}
