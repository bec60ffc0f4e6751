#pragma once

#include "check/check_run.h"
#include "common/script.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a check's findings come from, as their files say.
struct FindingSource {
    std::string level;         // the level's name
    std::string levelFile;     // the file given to --level, or empty for level one
    std::vector<KeyRun> sets;  // --set, as set lines
    std::uint64_t seed;
};

// The set lines that give a script the check's parameters, one a line.
std::string setLines(const std::vector<KeyRun>& sets);

// The file of a finding: a comment naming the property, the frame and the values, the set
// lines it needs, then the script, which platform-replay plays to the breaking frame, and a
// mark line naming that frame, and the block concerned when there is one ("at block N").
std::string findingScript(Property property, const Finding& finding, const FindingSource& source,
                          const CheckLevel& level);

// A picture of the finding's last frames: the blocks near, the block concerned outlined, the
// path, where the last frame started (dashed) and where it ended.
std::string findingPicture(const Finding& finding, const CheckLevel& level);

// The names of a property's files: DIR/PROPERTY-N.script and .svg, N counted from 1.
std::string findingPath(const std::string& dir, Property property, int number, const char* ext);

// Makes the folder findings are written to, if it is missing; its parent must exist. `made`
// says whether it was made here. False with `error` set when it cannot be made or is not a
// folder.
bool makeFindingsFolder(const std::string& dir, bool& made, std::string& error);

// Writes every finding of `result` into the folder `dir`, and
// removes the files of the checked properties that earlier checks left there, so that the
// folder holds what this check found and nothing else. Every file appears complete or not at
// all: on any failure nothing new is left behind. False with `error` set.
bool writeFindings(const std::string& dir, const CheckResult& result, unsigned properties,
                   const CheckLevel& level, const FindingSource& source, std::string& error);
