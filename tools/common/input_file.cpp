#include "input_file.h"

#include "stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

constexpr std::size_t kReadChunk = 1 << 16;  // bytes

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

namespace {

#ifdef __EMSCRIPTEN__
// Under Node there are no signals to wait for, and its file system has no poll: the read waits
// by itself.
bool waitForInput(int) {
    return true;
}
#else
// How often a read waiting for input looks at stopRequested, in case the signal came just
// before the wait began.
constexpr int kStopCheckInterval = 200;  // milliseconds

// Waits until the descriptor has something to read (or its end or an error); false once a
// stop is requested.
bool waitForInput(int fd) {
    for (;;) {
        if (stopRequested()) {
            errno = EINTR;
            return false;
        }
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, kStopCheckInterval);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return true;  // the read says which
        }
    }
}
#endif

}  // namespace

bool readAll(int fd, std::string& text, std::size_t lineBound) {
    char chunk[kReadChunk];
    std::size_t lineStart = text.size();
    for (;;) {
        if (!waitForInput(fd)) {
            return false;
        }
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
        const auto size = static_cast<std::size_t>(got);
        text.append(chunk, size);
        if (lineBound == kNoLineBound) {
            continue;
        }
        const void* lastEnd = ::memrchr(chunk, '\n', size);
        if (lastEnd != nullptr) {
            lineStart = text.size() - size +
                        static_cast<std::size_t>(static_cast<const char*>(lastEnd) - chunk + 1);
        }
        // Longer than the bound even if its last byte were the CR of a CR LF.
        if (text.size() - lineStart > lineBound + 1) {
            return true;
        }
    }
}

bool readWholeFile(const std::string& path, std::string& text, std::size_t lineBound) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A regular file's text is read into room made for it at once, not grown by doubling,
    // which would hold two copies at the last step.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        text.reserve(text.size() + static_cast<std::size_t>(info.st_size));
    }
    const bool read = readAll(fd, text, lineBound);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return read;
}
