#pragma once

#include <string>

// The game's sprite sheet as a tool finds it: in the working directory, as the game opens it,
// or else the copy the build puts beside the tool's binary, or else the installed data folder's
// (share/platform-test beside the tool's bin).
std::string spriteSheetPath();
