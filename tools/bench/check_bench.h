#pragma once

#include <string>
#include <vector>

constexpr const char* kCheckFrame = "check frame";
constexpr const char* kCheckFramesCounter = "frames";  // frames judged in one iteration

// Registers the property check's frame: one iteration is one of a default check's runs,
// played, judged on every property and rewound, as platform-check plays it on one thread.
void registerCheckBenchmarks(std::vector<std::string>& order);
