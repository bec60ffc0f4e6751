#pragma once

#include "child.h"

#include <string>
#include <vector>

namespace support {

// What a program run on a terminal of its own showed there, and its exit status (-1 when it
// did not exit).
struct TerminalRun {
    int status;
    std::string shown;
};

// Runs argv[0] with the arguments on a new pseudo-terminal, the environment changed by `env`,
// and reads all it shows until it ends.
TerminalRun runOnTerminal(std::vector<std::string> argv, const std::vector<EnvChange>& env = {});

}  // namespace support
