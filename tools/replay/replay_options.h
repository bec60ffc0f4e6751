#pragma once

#include "command_line.h"

#include <string>

// Reads the replay tool's arguments; false with `error` set for a bad option, a second script,
// or options that cannot go together.
bool parseReplayOptions(int argc, char** argv, Options& options, std::string& error);

bool scriptFromStandardInput(const Options& options);
// Whether the run is drawn: only the picture and the frames need the renderer.
bool drawsFrames(const Options& options);

// The whole --help text.
std::string usage();
