#include "input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

constexpr std::size_t kReadChunk = 1 << 16;  // bytes

bool readAll(int fd, std::string& text) {
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

bool readWholeFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read = readAll(fd, text);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return read;
}
