#include "output_file.h"

#include "buffered_output.h"
#include "message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

constexpr const char* kTempInfix = ".tmp-";
constexpr int kUniqueTries = 100;
constexpr mode_t kFileMode = 0666;                 // the umask applies, as for any new file
constexpr std::size_t kFileBufferBytes = 1 << 16;  // gathered before each write of a whole file
constexpr int kNotRegular = -1;  // in place of an errno: the path names no regular file

namespace {

bool makeFile(const std::string& name, int& fd) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    return fd >= 0;
}

}  // namespace

std::string makeUnique(const std::string& base, bool (*make)(const std::string& name, int& fd),
                       int& fd) {
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%s%012llx", kTempInfix,
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::string name = base + suffix;
        if (make(name, fd)) {
            return name;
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
    why = error == kNotRegular ? "not a regular file" : std::strerror(error);
    discard();
    errno = error == kNotRegular ? EEXIST : error;
    return false;
}

bool OutputFile::open(const std::string& path) {
    discard();
    finalPath = path;
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return failed(S_ISDIR(existing.st_mode) ? EISDIR : kNotRegular);
    }
    temp = makeUnique(path, makeFile, fd);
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
    if (closed != 0 || std::rename(temp.c_str(), finalPath.c_str()) != 0) {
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
    OutputFile probe;
    if (!probe.open(path)) {
        error = "cannot write " + inQuotes(path) + ": " + probe.reason();
        return false;
    }
    return true;
}
