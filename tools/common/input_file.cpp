#include "common/input_file.h"

#include "common/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Under Node, a read of standard input in the tool's thread would block it, whatever signal
// came meanwhile. Its launcher (web/platform-replay.js) reads standard input for it instead
// and hands the bytes over through the memory they share: the control words [stop, state,
// length] (state 1 asked, 2 answered; length the bytes, 0 at the end, or minus the length of
// the Node code of an error, which the bytes then hold) and the bytes. A stop wakes the wait. Gives
// what read(2) would give, as a count or -errno (`interrupted` for a stop), or `noLauncher`.
constexpr int kNoLauncher = 1 << 30;
EM_JS(int, launcherRead, (char* buffer, int size, int interrupted, int noLauncher), {
    var control = Module.platformShared;
    if (!control || !Module.platformInput) {
        return noLauncher;
    }
    Atomics.store(control, 1, 1);
    Module.platformPort.postMessage('read');
    while (Atomics.load(control, 1) != 2) {
        if (Atomics.load(control, 0) != 0) {
            return -interrupted;
        }
        Atomics.wait(control, 1, 1);
    }
    var length = Atomics.load(control, 2);
    var bytes = Module.platformInput.subarray(0, Math.max(length, 0));
    Atomics.store(control, 1, 0);
    if (length < 0) {
        // The errno of emscripten's C library, as its file system gives it for the same error.
        var code = new TextDecoder().decode(Module.platformInput.slice(0, -length));
        return -(ERRNO_CODES[code] || ERRNO_CODES.EIO);
    }
    HEAPU8.set(bytes.subarray(0, Math.min(length, size)), buffer);
    return length;
});

// Node starts with /dev/null in place of a closed standard input or output, and cannot do
// without a descriptor there; the launcher says which of them it found so.
EM_JS(int, closedAtStart, (int fd), {
    if (Module.platformClosed && Module.platformClosed.indexOf(fd) >= 0) {
        return 1;
    }
    return 0;
});
#endif

constexpr std::size_t kReadChunk = 1 << 16;  // bytes

bool isOpen(int fd) {
#ifdef __EMSCRIPTEN__
    if (closedAtStart(fd) != 0) {
        return false;
    }
#endif
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

namespace {

#ifdef __EMSCRIPTEN__
// Its file system has no poll; a stop is seen between reads, and ends a wait of the launcher's.
bool waitForInput(int) {
    if (stopRequested()) {
        errno = EINTR;
        return false;
    }
    return true;
}

ssize_t readChunk(int fd, char* buffer, std::size_t size) {
    if (fd == STDIN_FILENO) {
        const int got = launcherRead(buffer, static_cast<int>(size), EINTR, kNoLauncher);
        if (got != kNoLauncher) {
            if (got < 0) {
                errno = -got;
                return -1;
            }
            return got;
        }
    }
    return ::read(fd, buffer, size);
}
#else
ssize_t readChunk(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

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

bool readAll(int fd, std::string& text, std::size_t lineBound, std::size_t byteBound) {
    char chunk[kReadChunk];
    std::size_t lineStart = text.size();
    for (;;) {
        if (text.size() > byteBound) {
            return true;
        }
        if (!waitForInput(fd)) {
            return false;
        }
        // No more than one byte past the bound: enough to tell that there is more.
        const std::size_t room = byteBound == kNoByteBound
                                     ? sizeof chunk
                                     : std::min(sizeof chunk, byteBound + 1 - text.size());
        const ssize_t got = readChunk(fd, chunk, room);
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

int openInputFile(const std::string& path) {
    if (path == kStandardStreamArgument) {
        return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && !waitForInput(fd)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readWholeFile(const std::string& path, std::string& text, std::size_t lineBound,
                   std::size_t byteBound) {
    // Standard input is read through its own descriptor, which under Node is the launcher's.
    const bool standardInput = path == kStandardStreamArgument;
    const int fd = standardInput ? STDIN_FILENO : openInputFile(path);
    if (fd < 0) {
        return false;
    }
    // A regular file's text is read into room made for it at once, not grown by doubling,
    // which would hold two copies at the last step.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        text.reserve(text.size() +
                     std::min(size, byteBound == kNoByteBound ? size : byteBound + 1));
    }
    const bool read = readAll(fd, text, lineBound, byteBound);
    if (!standardInput) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return read;
}
