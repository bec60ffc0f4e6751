#pragma once

// A private folder under the system's temporary folder for one test, removed with all it holds,
// and what a folder holds.

#include <filesystem>
#include <string>
#include <vector>

namespace support {

class TempFolder {
  public:
    // Empty (and a test failure) if the folder could not be made.
    std::filesystem::path path;

    explicit TempFolder(const std::string& prefix = "platform-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path file(const std::string& name) const { return path / name; }
};

// The names of what `folder` holds, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace support
