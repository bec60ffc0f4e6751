#pragma once

#include <cstddef>
#include <functional>
#include <string>

class BufferedOutput;

// A file that appears under its name only once it is complete: it is written to a temporary
// name beside it, every write and the close are checked, and it is renamed at the end. Any
// failure leaves nothing behind, and reason() says why.
class OutputFile {
  public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file beside `path`. What `path` names now, if anything, must be a
    // regular file, which the rename replaces: a folder, a link, a device or a pipe is refused.
    bool open(const std::string& path);
    bool write(const void* data, std::size_t size);
    // Closes the temporary file and renames it to its name; removes it when either fails.
    bool commit();
    // Removes the temporary file, if any.
    void discard();
    const std::string& path() const;
    // The temporary file, for a BufferedOutput to write; -1 when none is open.
    int descriptor() const;
    // Why the last open, write or commit failed: the system's reason, or that the path names
    // something other than a regular file.
    const std::string& reason() const;

  private:
    std::string finalPath;
    std::string temp;
    int fd;
    std::string why;

    bool failed(int error);
};

// Writes the whole file `path` all or nothing, through a buffered writer that `write` fills
// (false from it when it cannot). On failure `error` is "cannot write 'PATH': REASON".
bool writeOutputFile(const std::string& path, const std::function<bool(BufferedOutput&)>& write,
                     std::string& error);

// Whether the file `path` can be made: its temporary file is made and removed again. On
// failure `error` is as writeOutputFile gives it.
bool probeOutput(const std::string& path, std::string& error);

// Makes something new under `base` followed by a unique suffix: `make` is given each name tried
// and returns false with errno EEXIST when the name is taken. Gives the name made, or an empty
// string with errno set.
std::string makeUnique(const std::string& base, bool (*make)(const std::string& name, int& fd),
                       int& fd);
