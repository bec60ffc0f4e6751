#pragma once

// Debian's Tiled, which the tests run offscreen to read, write and export maps as designers do.

#include <string>

namespace support {

// Where Tiled is installed; empty when it is not.
std::string tiledProgram();

}  // namespace support
