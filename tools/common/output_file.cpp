#include "common/output_file.h"

#include "common/buffered_output.h"
#include "common/message.h"
#include "common/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

constexpr const char* kTempPrefix = ".tmp-";
constexpr int kUniqueTries = 100;
constexpr mode_t kFileMode = 0666;                 // the umask applies, as for any new file
constexpr std::size_t kFileBufferBytes = 1 << 16;  // gathered before each write of a whole file
constexpr int kMaxLinks = 40;                      // links followed, as the system follows them
constexpr int kReaderWait = 100;  // milliseconds between two looks for a FIFO's reader
constexpr int kBlockDevice = -1;  // in place of an errno: the path names a block device

namespace {

bool makeFile(const std::string& name, int& fd) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    return fd >= 0;
}

std::string reasonOf(int error) {
    return error == kBlockDevice ? "it is a block device" : std::strerror(error);
}

// The folder part of a path with its slash, or nothing for a name alone.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `path` with the links of its last part followed: the file that a rename there replaces, so
// that a link stays a link. A link to nothing gives the path it would make.
bool followLinks(const std::string& path, std::string& target) {
    target = path;
    for (int link = 0; link < kMaxLinks; ++link) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::vector<char> text(PATH_MAX);
        const ssize_t length = readlink(target.c_str(), text.data(), text.size());
        if (length < 0) {
            return false;
        }
        const std::string to(text.data(), static_cast<std::size_t>(length));
        target = !to.empty() && to[0] == '/' ? to : folderOf(target) + to;
    }
    errno = ELOOP;
    return false;
}

enum class Kind { kFile, kInPlace, kRefused };

// How the output `path` is written, links followed; `refusal` says why a refused one is.
Kind kindOf(const std::string& path, int& refusal) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        // A new file; one whose folder cannot be reached fails as its temporary file is made.
        return Kind::kFile;
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return Kind::kInPlace;
    }
    refusal = S_ISDIR(info.st_mode) ? EISDIR : kBlockDevice;
    return Kind::kRefused;
}

// The descriptor a name such as /dev/stdout or /dev/fd/3 stands for, or -1.
int descriptorNamed(const std::string& path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string number =
            path.substr(0, prefix.size()) == prefix ? path.substr(prefix.size()) : std::string();
        if (!number.empty() && number.size() <= 9 &&
            number.find_first_not_of("0123456789") == std::string::npos) {
            return std::atoi(number.c_str());
        }
    }
    return -1;
}

// Opens a device, FIFO or socket to write in place. One the tool already holds (a pipe as
// /dev/fd/63, a socket as /dev/stdout) is written through a copy of its descriptor, since a
// socket cannot be opened by its name. A FIFO is waited for until it has a reader.
int openInPlace(const std::string& path) {
    const int held = descriptorNamed(path);
    if (held >= 0) {
        return fcntl(held, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    }
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        struct stat info {};
        if (errno != ENXIO || stat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            return -1;
        }
        if (stopRequested()) {
            errno = EINTR;
            return -1;
        }
        ::poll(nullptr, 0, kReaderWait);
    }
}

}  // namespace

std::string makeUniqueBeside(const std::string& path,
                             bool (*make)(const std::string& name, int& fd), int& fd) {
    // One engine a thread: --frames writes its files from several.
    static thread_local std::mt19937_64 random(std::random_device{}());
    const std::string folder = folderOf(path);
    for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
        char name[24];
        std::snprintf(name, sizeof name, "%s%012llx", kTempPrefix,
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::string candidate = folder + name;
        if (make(candidate, fd)) {
            return candidate;
        }
        if (errno != EEXIST) {
            return std::string();
        }
    }
    return std::string();
}

OutputFile::OutputFile() : fd(-1) {}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::failed(int error) {
    why = reasonOf(error);
    discard();
    errno = error == kBlockDevice ? ENOTSUP : error;
    return false;
}

bool OutputFile::open(const std::string& path) {
    discard();
    finalPath = path;
    int refusal = 0;
    switch (kindOf(path, refusal)) {
        case Kind::kRefused:
            return failed(refusal);
        case Kind::kInPlace:
            fd = openInPlace(path);
            return fd >= 0 || failed(errno);
        case Kind::kFile:
            break;
    }
    if (!followLinks(path, target)) {
        return failed(errno);
    }
    temp = makeUniqueBeside(target, makeFile, fd);
    return !temp.empty() || failed(errno);
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (fd < 0) {
        return failed(EBADF);
    }
    return writeAll(fd, static_cast<const char*>(data), size) || failed(errno);
}

bool OutputFile::commit() {
    if (fd < 0) {
        return failed(EBADF);
    }
    // Some file systems report a full disk only when the file is closed.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || (!temp.empty() && std::rename(temp.c_str(), target.c_str()) != 0)) {
        return failed(errno);
    }
    temp.clear();
    return true;
}

void OutputFile::discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temp.empty()) {
        ::unlink(temp.c_str());
        temp.clear();
    }
}

const std::string& OutputFile::path() const {
    return finalPath;
}

int OutputFile::descriptor() const {
    return fd;
}

const std::string& OutputFile::reason() const {
    return why;
}

bool writeOutputFile(const std::string& path, const std::function<bool(BufferedOutput&)>& write,
                     std::string& error) {
    OutputFile file;
    if (file.open(path)) {
        BufferedOutput out(file.descriptor(), kFileBufferBytes);
        const bool written = write(out) && out.flush();
        if (written && file.commit()) {
            return true;
        }
        if (!written) {
            // A writer that stopped without a failed write could not make its text.
            errno = out.error() != 0 ? out.error() : EIO;
            file.discard();
            error = "cannot write " + inQuotes(path) + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "cannot write " + inQuotes(path) + ": " + file.reason();
    return false;
}

bool probeOutput(const std::string& path, std::string& error) {
    int refusal = 0;
    switch (kindOf(path, refusal)) {
        case Kind::kRefused:
            error = "cannot write " + inQuotes(path) + ": " + reasonOf(refusal);
            return false;
        case Kind::kInPlace:
            if (::access(path.c_str(), W_OK) != 0) {
                error = "cannot write " + inQuotes(path) + ": " + std::strerror(errno);
                return false;
            }
            return true;
        case Kind::kFile:
            break;
    }
    OutputFile probe;
    if (!probe.open(path)) {
        error = "cannot write " + inQuotes(path) + ": " + probe.reason();
        return false;
    }
    return true;
}
