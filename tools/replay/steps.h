#pragma once

#include "common/goal.h"
#include "common/script.h"
#include "level.h"
#include "replay/replay_options.h"

#include <optional>
#include <vector>

// The tool's steps, in the order main takes them. Each returns 0 to go on, or the exit status
// with its message already on standard error.

// Standard output must be open before anything opens a file, or the first file opened would
// take its place (startTool has held standard error's).
int checkStandardStreams();
// Reads the options; --help is printed here.
int readOptions(int argc, char** argv, ReplayOptions& options, bool& done);
// Reads and checks the whole script, from its file or from standard input.
int readScript(const ReplayOptions& options, std::vector<KeyRun>& runs,
               std::vector<CheckLine>& checks);
// Reads and checks the ghost's script, when --ghost gives one.
int readGhost(const ReplayOptions& options, std::vector<KeyRun>& runs,
              std::vector<CheckLine>& checks);
// Reads and checks the level --level gives; none for level one.
int readLevel(const ReplayOptions& options, std::optional<Level>& level);
// Refuses outputs that cannot be made, or that name an input or each other.
int checkOutputs(const ReplayOptions& options);
