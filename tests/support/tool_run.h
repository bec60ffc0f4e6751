#pragma once

#include <filesystem>
#include <string>

namespace support {

// What a tool run by its test gave: the exit status (-1 when it did not exit) and its output.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs a command line with bash, which sends its output to `folder`'s files "stdout" and
// "stderr" (as capturedIn's redirections do), and gives its status with what they hold.
ToolRun runShell(const std::string& line, const std::filesystem::path& folder);

// " > FOLDER/stdout 2> FOLDER/stderr", quoted for the shell.
std::string capturedIn(const std::filesystem::path& folder);

}  // namespace support
