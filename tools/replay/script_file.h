#pragma once

#include "script.h"

#include <string>
#include <vector>

// Reads and checks the whole script in the file `path`; `what` names it in a message
// ("script", "ghost script"). On failure `error` is the message and `status` the exit status:
// kExitFailure for a file that cannot be read, kExitBadInput for a bad line.
bool readScriptFile(const std::string& path, const char* what, std::vector<KeyRun>& runs,
                    std::string& error, int& status);

// Checks a script read already; `name`, already safe to print, starts a bad line's message.
bool parseScriptText(const std::string& text, const std::string& name, std::vector<KeyRun>& runs,
                     std::string& error);
