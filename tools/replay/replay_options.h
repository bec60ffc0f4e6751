#pragma once

#include "command_line.h"

#include <string>

// Reads the replay tool's arguments; false with `error` set for a bad option, a second script,
// or options that cannot go together.
bool parseReplayOptions(int argc, char** argv, Options& options, std::string& error);

bool scriptFromStandardInput(const Options& options);
// Whether the game's frames are drawn: only the saved frames need them; the picture is drawn
// from the positions.
bool drawsFrames(const Options& options);
// Whether the run makes files besides the CSV, which a reader that has gone does not excuse.
bool makesFiles(const Options& options);

// The whole --help text.
std::string usage();
