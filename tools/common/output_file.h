#pragma once

#include <cstddef>
#include <functional>
#include <string>

class BufferedOutput;

// An output under the one rule of every tool that writes a file. A new path or an existing
// regular file appears under its name only once it is complete: it is written to a short
// hidden temporary name in its folder, every write and the close are checked, and it is renamed
// at the end; any failure leaves nothing behind. A link is followed, and the file it names is
// written so (the link stays). An existing character device, FIFO or socket (/dev/null,
// /dev/stdout, a pipe, >(...)) is opened and written in place, its failures reported as any
// other's. A folder or a block device is refused. reason() says why anything failed.
class OutputFile {
  public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file in the folder of `path` (of the file it names, through links),
    // or opens the device, FIFO or socket `path` names; a FIFO is waited for until it has a
    // reader, as the shell's > waits, or a stop is requested.
    bool open(const std::string& path);
    bool write(const void* data, std::size_t size);
    // Closes the file, and renames a temporary file to its name; removes it when either fails.
    bool commit();
    // Removes the temporary file, if any; an output written in place is only closed.
    void discard();
    const std::string& path() const;
    // The temporary file, for a BufferedOutput to write; -1 when none is open.
    int descriptor() const;
    // Why the last open, write or commit failed: the system's reason, or that the path names
    // a block device.
    const std::string& reason() const;

  private:
    std::string finalPath;
    std::string target;  // where the rename goes: finalPath, its links followed
    std::string temp;    // empty while written in place
    int fd;
    std::string why;

    bool failed(int error);
};

// Writes the whole file `path` all or nothing, through a buffered writer that `write` fills
// (false from it when it cannot). On failure `error` is "cannot write 'PATH': REASON".
bool writeOutputFile(const std::string& path, const std::function<bool(BufferedOutput&)>& write,
                     std::string& error);

// Whether the output `path` can be written, before any work: a file's temporary file is made
// and removed again; a device, FIFO or socket must be writable, and is not opened. On failure
// `error` is as writeOutputFile gives it.
bool probeOutput(const std::string& path, std::string& error);

// Makes something new under a short hidden name in the folder `path` would be made in
// (".tmp-" and twelve hexadecimal digits, whatever the length of `path`'s own name): `make` is
// given each name tried and returns false with errno EEXIST when the name is taken. Gives the
// name made, or an empty string with errno set.
std::string makeUniqueBeside(const std::string& path,
                             bool (*make)(const std::string& name, int& fd), int& fd);
