#pragma once

#include <string>
#include <vector>

// The benchmarks' names, as the summary looks them up.
constexpr const char* kLevelFrame = "level frame";
constexpr const char* kSameCalls = "same calls";
constexpr const char* kLevelFrameSpawn = "level frame at spawn";
constexpr const char* kSameCallsSpawn = "same calls at spawn";
constexpr const char* kBareFrame = "bare frame";
constexpr const char* kSimulation = "simulation";
constexpr const char* kHeadlessFrame = "headless frame";
constexpr const char* kResolution = "resolution worst case";

// Registers the frame, simulation and resolution benchmarks; appends their names to `order`.
void registerFrameBenchmarks(std::vector<std::string>& order);
