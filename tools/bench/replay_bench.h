#pragma once

#include <string>
#include <vector>

constexpr const char* kReplayFrame = "replay frame";
constexpr const char* kReplayFrameThreads = "replay frame, 4 threads";
constexpr const char* kReplayLastOnly = "replay frame, last only";
constexpr int kBenchThreads = 4;  // the threaded replay's: one plays, three format

// Registers the headless replay frames, with their CSV rows on one thread and on four, and
// without them; appends their names to `order`.
void registerReplayBenchmarks(std::vector<std::string>& order);
