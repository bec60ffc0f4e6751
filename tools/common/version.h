#pragma once

// The release of the game and its tools, as the build names it: "0.5.0".
extern const char* const kVersion;
