#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The benchmarks' names, as the summary looks them up.
constexpr const char* kGeneratedHeadless = "generated level headless frame";
constexpr const char* kGeneratedDrawn = "generated level drawn frame";
constexpr const char* kGeneratedLoad = "generated level load";
constexpr const char* kFileHeadless = "level one's file, headless frame";
constexpr const char* kBuiltInHeadless = "level one built in, headless frame";
constexpr const char* kGivenHeadless = "--level headless frame";
constexpr const char* kGivenDrawn = "--level drawn frame";

constexpr std::size_t kGeneratedBlocks = 100000;  // blocks of the generated level

// Writes the generated level's map into a temporary file and reads it, level one's map and the
// one --level names (none when `given` is empty). Exits on any failure.
void setUpLevels(const std::string& given);
void tearDownLevels();
// Registers the level benchmarks; appends their names to `order`.
void registerLevelBenchmarks(std::vector<std::string>& order);
