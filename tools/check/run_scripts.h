#pragma once

#include "check/check_run.h"
#include "check/finding_files.h"
#include "common/frames_folder.h"

#include <cstdint>
#include <string>

// What --keep-scripts writes: run-1.script, run-2.script, ...
constexpr NumberedFiles kRunScriptFiles{"scripts", "run-", ".script"};

// The random script of run `index` (from 0) as the check played it, in platform-replay's
// grammar: a comment naming the run, its seed, its level and the frame it was rewound after,
// the set lines, then its keys, frame by frame as run-length lines.
std::string runScript(const CheckPlan& plan, std::int64_t index, const FindingSource& source);

// Writes every run's script into `folder`, opened for the plan's runs, each file whole through
// the tools' output files; the folder takes its name when the caller commits it. False with
// `error` set when a file cannot be written or a stop is requested.
bool writeRunScripts(FramesFolder& folder, const CheckPlan& plan, const FindingSource& source,
                     std::string& error);
