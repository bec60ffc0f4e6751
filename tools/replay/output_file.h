#pragma once

#include <string>

// A file that appears under its name only once it is complete: it is written to a temporary
// name beside it and renamed at the end.
class OutputFile {
  public:
    OutputFile();
    // Makes the temporary file; false (with errno set) when the directory cannot take it.
    bool open(const std::string& path);
    const std::string& tempPath() const;
    // Renames the temporary file to its name; false (with errno set) on failure.
    bool commit();
    // Removes the temporary file, if any.
    void discard();

  private:
    std::string path;
    std::string temp;
};
