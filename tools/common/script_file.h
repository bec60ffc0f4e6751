#pragma once

#include "common/failure.h"
#include "common/input_file.h"
#include "common/script.h"

#include <cstdint>
#include <string>
#include <vector>

// The name a script read from standard input is given in messages.
constexpr const char* kStdinName = "standard input";

// A message about one line of a script, `name` already safe to print: "a.script:2: reason".
std::string scriptLineMessage(const std::string& name, std::int64_t line,
                              const std::string& reason);

// Reads and checks the whole script in the file `path`; `what` names it in a message
// ("script", "ghost script"). On failure the status is kExitFailure for a file that cannot be
// read, kExitBadInput for a bad line. The mark lines' labels go to `marks` and the check lines'
// conditions to `checks` when they are given.
bool readScriptFile(const std::string& path, const char* what, std::vector<KeyRun>& runs,
                    Failure& failure, std::vector<std::string>* marks = nullptr,
                    std::vector<CheckLine>* checks = nullptr);

// The script a command line names: the file `path`, or standard input for "-".
bool readScriptArgument(const std::string& path, std::vector<KeyRun>& runs, Failure& failure,
                        std::vector<std::string>* marks = nullptr,
                        std::vector<CheckLine>* checks = nullptr);

// Checks a script read already; `name`, already safe to print, starts a bad line's message.
bool parseScriptText(const std::string& text, const std::string& name, std::vector<KeyRun>& runs,
                     std::string& error, std::vector<std::string>* marks = nullptr,
                     std::vector<CheckLine>* checks = nullptr);
