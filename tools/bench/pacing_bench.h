#pragma once

#include <string>
#include <vector>

constexpr const char* kPacing = "pacing";
// The counters the pacing benchmark reports: CPU microseconds per paced frame.
constexpr const char* kPacingGame = "waiting_screen_us";
constexpr const char* kPacingBare = "bare_loop_us";

// Registers the paced loops, measured by the process's CPU time per frame; appends the name
// to `order`.
void registerPacingBenchmarks(std::vector<std::string>& order);
