#pragma once

#include "common/script.h"
#include "motion.h"

#include <string>
#include <vector>

constexpr std::size_t kMostValues = 10000;  // values a sweep tries in all, over the grid

// A parameter's values as --vary gives them: each as --set would take it, and as set lines.
struct VariedParam {
    const MotionParam* param = nullptr;
    std::vector<std::string> texts;  // "600", "650", ... as written in the table
    std::vector<KeyRun> sets;        // each value's set line, in the same order
};

// Reads NAME=A..B:STEP: A, B and STEP plain decimals, every value A + k STEP up to B worked out
// exactly in decimal, each in the parameter's range. False with `error` naming the range in quotes
// after `source`, where it was given, and what is wrong: empty, reversed, a step of zero, a value
// outside the parameter's range.
bool parseVary(const std::string& text, VariedParam& varied, std::string& error,
               const std::string& source = "--vary");
