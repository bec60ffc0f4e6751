#include "file_identity.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

FileIdentity fromStat(const struct stat& info) {
    return FileIdentity{true, info.st_dev, info.st_ino, std::string()};
}

}  // namespace

bool identifyPath(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        identity = fromStat(info);
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::size_t slash = trimmed.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : trimmed.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (stat(folder.c_str(), &info) != 0) {
        // A folder that does not exist yet (--frames makes it) holds no input either.
        identity = FileIdentity{false, 0, 0, trimmed};
        return errno == ENOENT;
    }
    identity = FileIdentity{false, info.st_dev, info.st_ino, name};
    return true;
}

bool identifyRegularFile(int fd, FileIdentity& identity) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    identity = fromStat(info);
    return true;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
           (a.exists || a.name == b.name);
}

bool isDirectlyInside(const FileIdentity& file, const FileIdentity& folder) {
    return !file.exists && folder.exists && file.device == folder.device &&
           file.inode == folder.inode && !file.name.empty();
}
