#pragma once

// What the tools' tests use of the tools' own library that the tools themselves do not.

#include "common/script.h"

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// Reads a whole script from a stream to its end, as parseScript reads its text.
bool parseScript(std::istream& in, std::vector<KeyRun>& runs, ScriptError& error);

// Writes `size` bytes as the whole file `path` through an OutputFile; false with errno set.
bool writeWholeFile(const std::string& path, const void* data, std::size_t size);
