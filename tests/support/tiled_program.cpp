/*
 * Looks for an executable file named tiled in two fixed folders, /usr/bin first, without
 * consulting PATH.
 */
#include "tiled_program.h"

#include <unistd.h>

#include <filesystem>

namespace support {

std::string tiledProgram() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
        const std::filesystem::path program = std::filesystem::path(folder) / "tiled";
        if (access(program.c_str(), X_OK) == 0) {
            return program.string();
        }
    }
    return "";
}

}  // namespace support
