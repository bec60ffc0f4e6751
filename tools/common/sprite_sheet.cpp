#include "common/sprite_sheet.h"

#include "constants.h"

#include <unistd.h>

#include <cstddef>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Under Node the process is node itself: the tool is the module in the build folder. Writes
// that folder, with its final slash, into `buffer`; returns its length, or 0 in a page.
EM_JS(int, moduleFolder, (char* buffer, int size), {
    if (typeof __dirname != 'string') {
        return 0;
    }
    return stringToUTF8(__dirname + '/', buffer, size);
});
#endif

namespace {

constexpr std::size_t kLongestPath = 4096;  // bytes, with the terminating NUL

// The folder the running program is in, with its final slash, or "" when it cannot be told.
std::string programFolder() {
    char path[kLongestPath];
#ifdef __EMSCRIPTEN__
    const int length = moduleFolder(path, static_cast<int>(sizeof path));
    return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0);
#else
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::string();
    }
    const std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/') + 1);
#endif
}

}  // namespace

std::string spriteSheetPath() {
    if (access(kSpriteSheet, R_OK) == 0) {
        return kSpriteSheet;
    }
    const std::string folder = programFolder();
    if (folder.empty()) {
        return kSpriteSheet;
    }
    const std::string beside = folder + kSpriteSheet;
    if (access(beside.c_str(), R_OK) == 0) {
        return beside;
    }
#ifdef PLATFORM_DATA_FROM_TOOLS
    const std::string installed = folder + PLATFORM_DATA_FROM_TOOLS + kSpriteSheet;
    if (access(installed.c_str(), R_OK) == 0) {
        return installed;
    }
#endif
    return kSpriteSheet;
}
