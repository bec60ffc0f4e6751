#pragma once

#include <string>
#include <vector>

constexpr const char* kReplayFrame = "replay frame";
constexpr const char* kReplayLastOnly = "replay frame, last only";

// Registers the headless replay frames, with and without their CSV rows; appends their names
// to `order`.
void registerReplayBenchmarks(std::vector<std::string>& order);
