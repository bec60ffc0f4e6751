#include "output_file.h"

#include "buffered_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

constexpr const char* kTempInfix = ".tmp-";
constexpr int kUniqueTries = 100;
constexpr mode_t kFileMode = 0666;  // the umask applies, as for any new file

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

bool OutputFile::open(const std::string& path) {
    discard();
    finalPath = path;
    temp = makeUnique(path, makeFile, fd);
    return !temp.empty();
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    if (!writeAll(fd, static_cast<const char*>(data), size)) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
    }
    return true;
}

bool OutputFile::commit() {
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    // Some file systems report a full disk only when the file is closed.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || std::rename(temp.c_str(), finalPath.c_str()) != 0) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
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

bool writeWholeFile(const std::string& path, const void* data, std::size_t size) {
    OutputFile file;
    return file.open(path) && file.write(data, size) && file.commit();
}
