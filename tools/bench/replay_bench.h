#pragma once

#include <string>
#include <vector>

constexpr const char* kReplayFrame = "replay frame";
constexpr const char* kReplayFrameThreads = "replay frame, 4 threads";
constexpr const char* kReplayPicture = "replay frame, picture";
constexpr const char* kReplayLastOnly = "replay frame, last only";
constexpr int kBenchThreads = 4;  // the threaded replay's: one plays, three format

// Registers the headless replay frames, with their CSV rows on one thread and on four, with
// the picture's path, and without rows; appends their names to `order`.
void registerReplayBenchmarks(std::vector<std::string>& order);
