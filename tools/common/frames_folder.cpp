#include "common/frames_folder.h"

#include "common/message.h"
#include "common/output_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

constexpr mode_t kFolderMode = 0777;  // before the umask, as mkdir -p makes them

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool makeFolder(const std::string& name, int&) {
    return mkdir(name.c_str(), kFolderMode) == 0;
}

std::string reason() {
    return std::strerror(errno);
}

}  // namespace

int frameDigits(std::int64_t lastFrame) {
    int digits = 1;
    for (std::int64_t rest = lastFrame; rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits < kMinFrameDigits ? kMinFrameDigits : digits;
}

bool isEmptyFolder(const std::string& dir) {
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) {
        return false;
    }
    bool empty = true;
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    const int readError = errno;
    closedir(folder);
    if (readError != 0) {
        errno = readError;
        return false;
    }
    if (!empty) {
        errno = ENOTEMPTY;
    }
    return empty;
}

bool isUsableFramesFolder(const std::string& dir, std::string& error, const NumberedFiles& files) {
    if (isEmptyFolder(dir)) {
        return true;
    }
    error = errno == ENOTEMPTY ? std::string(files.what) + " folder " + inQuotes(dir) +
                                     " is not empty; give a new or empty one"
                               : "cannot write " + std::string(files.what) + " into " +
                                     inQuotes(dir) + ": " + reason();
    return false;
}

FramesFolder::FramesFolder(const NumberedFiles& files) : files(files), digits(kMinFrameDigits) {}

FramesFolder::~FramesFolder() {
    discard();
}

bool FramesFolder::makeParents(std::string& error) {
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return true;
    }
    const std::string parent = dir.substr(0, slash);
    // Each prefix that ends before a slash, from the top down.
    for (std::size_t at = parent.find('/', 1);; at = parent.find('/', at + 1)) {
        const std::string prefix = at == std::string::npos ? parent : parent.substr(0, at);
        struct stat info {};
        if (stat(prefix.c_str(), &info) != 0) {
            if (errno != ENOENT || mkdir(prefix.c_str(), kFolderMode) != 0) {
                error = "cannot make " + inQuotes(prefix) + ": " + reason();
                return false;
            }
            madeParents.push_back(prefix);
        } else if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            error = "cannot make " + inQuotes(prefix) + ": " + reason();
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

bool FramesFolder::open(const std::string& path, std::int64_t lastFrame, std::string& error) {
    discard();
    dir = withoutTrailingSlashes(path);
    digits = frameDigits(lastFrame);
    struct stat info {};
    if (stat(dir.c_str(), &info) == 0) {
        if (!isUsableFramesFolder(dir, error, files)) {
            return false;
        }
    } else if (errno != ENOENT) {
        error =
            "cannot write " + std::string(files.what) + " into " + inQuotes(dir) + ": " + reason();
        return false;
    }
    if (!makeParents(error)) {
        discard();
        return false;
    }
    int unused = -1;
    temp = makeUniqueBeside(dir, makeFolder, unused);
    if (temp.empty()) {
        error =
            "cannot write " + std::string(files.what) + " into " + inQuotes(dir) + ": " + reason();
        discard();
        return false;
    }
    return true;
}

std::string FramesFolder::frameName(std::int64_t frame) const {
    std::string number = std::to_string(frame);
    if (static_cast<int>(number.size()) < digits) {
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    }
    return "/" + (files.prefix + number) + files.suffix;
}

std::string FramesFolder::tempPath(std::int64_t frame) const {
    return temp + frameName(frame);
}

std::string FramesFolder::finalPath(std::int64_t frame) const {
    return dir + frameName(frame);
}

bool FramesFolder::commit() {
    // An empty folder of that name is replaced; one that filled up meanwhile is not.
    if (std::rename(temp.c_str(), dir.c_str()) != 0) {
        return false;
    }
    temp.clear();
    madeParents.clear();
    return true;
}

void FramesFolder::discard() {
    if (!temp.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        temp.clear();
    }
    for (auto parent = madeParents.rbegin(); parent != madeParents.rend(); ++parent) {
        rmdir(parent->c_str());
    }
    madeParents.clear();
}
