#pragma once

#include "common/command_line.h"

#include <cstdint>
#include <string>

// What platform-replay's command line asks for beside the shared options.
struct ReplayOptions : SharedOptions {
    std::string png;         // empty: no picture
    std::string frames;      // empty: no frames
    std::string expect;      // empty: print the CSV instead of comparing it
    std::string ghost;       // empty: no ghost script
    std::int64_t every = 0;  // 0: every frame
    bool last = false;
};

// Reads the replay tool's arguments; false with `error` set for a bad option, a second script,
// or options that cannot go together.
bool parseReplayOptions(int argc, char** argv, ReplayOptions& options, std::string& error);

bool scriptFromStandardInput(const ReplayOptions& options);
// Whether the game's frames are drawn: only the saved frames need them; the picture is drawn
// from the positions.
bool drawsFrames(const ReplayOptions& options);
// Whether the run makes files besides the CSV, which a reader that has gone does not excuse.
bool makesFiles(const ReplayOptions& options);

// The whole --help text.
std::string usage();
