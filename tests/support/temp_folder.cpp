#include "temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <system_error>

namespace support {

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        ADD_FAILURE() << "no temporary folder for " << prefix;
        return;
    }
    path = made;
}

TempFolder::~TempFolder() {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace support
