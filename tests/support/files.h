#pragma once

// Whole files read and written as bytes, and device nodes for the tests of outputs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace support {

// The file's bytes; empty (and a test failure) when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces the file with `bytes`, making its folder first if it is missing.
::testing::AssertionResult writeFile(const std::filesystem::path& path, const std::string& bytes);

// The text's lines, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The line's fields between separators, as in a CSV row without quoting.
std::vector<std::string> fields(const std::string& line, char separator = ',');

// The text in single quotes for a shell command line, its own quotes escaped.
std::string shellQuoted(const std::string& text);

// A character device node at `path` where the test may make one (as root), or else a link to
// the system's own node `system`: either way `path` names that device. Gives `path`.
std::filesystem::path characterDevice(const std::filesystem::path& path, const char* system,
                                      unsigned major, unsigned minor);

}  // namespace support
