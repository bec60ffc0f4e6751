#pragma once

#include <string>
#include <vector>

constexpr const char* kPacingGame = "pacing, waiting screen";
constexpr const char* kPacingBare = "pacing, bare loop";

// Registers the two paced loops, measured by the process's CPU time per frame; appends their
// names to `order`.
void registerPacingBenchmarks(std::vector<std::string>& order);
