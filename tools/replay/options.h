#pragma once

#include "script.h"

#include <cstdint>
#include <string>
#include <vector>

// What the command line asks for.
struct Options {
    bool help = false;
    std::string png;         // empty: no picture
    std::string frames;      // empty: no frames
    std::string expect;      // empty: print the CSV instead of comparing it
    std::int64_t every = 0;  // 0: every frame
    bool last = false;
    std::string ghost;         // empty: no ghost; a script whose path --png draws too
    std::string script;        // empty or "-": standard input
    std::vector<KeyRun> sets;  // --set, in their order, played before the script's first line
};

// Reads the arguments; false with `error` set for an unknown, repeated or malformed option,
// a second script, or options that cannot go together.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

bool scriptFromStandardInput(const Options& options);
// Whether the run is drawn: only the picture and the frames need the renderer.
bool drawsFrames(const Options& options);

// The whole --help text.
std::string usage();
