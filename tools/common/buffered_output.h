#pragma once

#include <cstddef>
#include <vector>

constexpr std::size_t kOutputBufferBytes = 1 << 20;

// Writes to a file descriptor through one large buffer and checks every write. After the first
// failure nothing more is written and error() gives the system's reason (errno), for example
// EPIPE when the reader has gone or ENOSPC on a full disk.
class BufferedOutput {
  public:
    explicit BufferedOutput(int fd, std::size_t capacity = kOutputBufferBytes);
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // Room for `size` bytes at the end of the buffer (at most the capacity), written out first
    // when the buffer is too full; fill it and call advance(). Null after a failure.
    char* room(std::size_t size);
    void advance(std::size_t size);
    bool write(const char* data, std::size_t size);
    // Writes out what the buffer holds.
    bool flush();
    int error() const;
    // The file descriptor written to.
    int descriptor() const { return fd; }

  private:
    int fd;
    std::vector<char> buffer;
    std::size_t used;
    int errorNumber;
};

// Writes all of `size` bytes, resuming after partial writes and signals; false with errno set.
bool writeAll(int fd, const char* data, std::size_t size);
