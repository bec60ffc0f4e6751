#pragma once

#include <cstddef>
#include <string>

// A file that appears under its name only once it is complete: it is written to a temporary
// name beside it, every write and the close are checked, and it is renamed at the end. Any
// failure leaves nothing behind. Each operation returns false with errno set on failure.
class OutputFile {
  public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file beside `path`.
    bool open(const std::string& path);
    bool write(const void* data, std::size_t size);
    // Closes the temporary file and renames it to its name; removes it when either fails.
    bool commit();
    // Removes the temporary file, if any.
    void discard();
    const std::string& path() const;

  private:
    std::string finalPath;
    std::string temp;
    int fd;
};

// Makes something new under `base` followed by a unique suffix: `make` is given each name tried
// and returns false with errno EEXIST when the name is taken. Gives the name made, or an empty
// string with errno set.
std::string makeUnique(const std::string& base, bool (*make)(const std::string& name, int& fd),
                       int& fd);

// Writes `size` bytes as the whole file `path` through an OutputFile; false with errno set.
bool writeWholeFile(const std::string& path, const void* data, std::size_t size);
