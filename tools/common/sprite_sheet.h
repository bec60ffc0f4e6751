#pragma once

#include <string>

// The game's sprite sheet as a tool finds it: in the working directory, as the game opens it,
// or else the copy the build puts beside the tool's binary.
std::string spriteSheetPath();
