#pragma once

#include "common/output_file.h"
#include "common/script.h"
#include "lab/recording.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The take a script gives: its frames' keys and parameters (the game's values first, then as
// its set lines change them), its mark lines' markers, with `marks` the labels the parser
// kept, and its check lines, with `checks` the conditions it kept; nothing played yet. A script
// longer than the recording's capacity gives its first `capacity` frames; `cut` says whether it
// was.
Recording takeOfScript(const std::vector<KeyRun>& runs, const std::vector<std::string>& marks,
                       std::int64_t capacity, bool& cut, const std::vector<CheckLine>& checks = {});

// Writes a recording as a key script the replay tool plays: a comment header, then one
// `COUNT KEYS` line per run of frames with the same keys and parameters, `set` lines where
// the parameters change, `mark` lines after the frames marked and `check` lines after the
// frames they check, after the frame's mark line. The file appears under
// `path` only once it is complete; on failure nothing is left and `error` says which file and
// why. `progress`, when given, is kept at `before` plus the frames written, as they go.
bool saveScript(const Recording& recording, const std::string& path, std::string& error,
                std::atomic<std::int64_t>* progress = nullptr, std::int64_t before = 0);

// Writes the recording's trace as the replay tool prints it: the CSV header, then one row per
// frame, from the state each frame ended in. Complete or absent, as saveScript.
bool saveTrace(const Recording& recording, const std::string& path, std::string& error);
