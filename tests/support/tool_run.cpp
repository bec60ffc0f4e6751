/*
 * Runs a command line and collects its status and output through files in a folder.
 */
#include "tool_run.h"

#include "files.h"

#include <sys/wait.h>

#include <cstdlib>

namespace support {

// The line itself must redirect into the same `folder`, as nothing is redirected here. The files
// are read only after the command has ended.
ToolRun runShell(const std::string& line, const std::filesystem::path& folder) {
    const int raw = std::system(("/bin/bash -c " + shellQuoted(line)).c_str());
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(folder / "stdout"),
                   readFile(folder / "stderr")};
}

std::string capturedIn(const std::filesystem::path& folder) {
    return " > " + shellQuoted((folder / "stdout").string()) + " 2> " +
           shellQuoted((folder / "stderr").string());
}

}  // namespace support
