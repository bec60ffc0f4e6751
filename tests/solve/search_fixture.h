// What the solver's in-process tests share.
#pragma once

#include "common/goal.h"
#include "level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace solvetest {

constexpr std::uint64_t kTestMemory = std::uint64_t{256} << 20;  // bytes

// The goals, each parsed against the level's objects.
inline std::vector<Goal> goalsFor(const Level& level, const std::vector<std::string>& texts) {
    std::vector<Goal> goals;
    for (const std::string& text : texts) {
        Goal goal;
        std::string error;
        EXPECT_TRUE(parseGoal(text, objectBoxes(level), goal, error)) << text << ": " << error;
        goals.push_back(goal);
    }
    return goals;
}

}  // namespace solvetest
