#pragma once

#include "common/goal.h"
#include "common/script.h"
#include "replay/replay_options.h"

#include <vector>

class Level;

// Plays the script, on `level` or on level one when it is null, from SDL's start to its shutdown
// and writes what the options ask for: the CSV (or its comparison with a stored trace), the
// picture, the frames. The ghost's runs, when there are any, are played first with a player and a
// camera of their own, headless, and their path drawn into the picture. Each script's check
// lines check its frames. Returns the exit status.
int runReplay(const ReplayOptions& options, const Level* level, const std::vector<KeyRun>& runs,
              const std::vector<KeyRun>& ghost = {}, const std::vector<CheckLine>& checks = {},
              const std::vector<CheckLine>& ghostChecks = {});
