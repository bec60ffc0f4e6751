#include "common/file_identity.h"

#include "common/input_file.h"

#include "common/exit_status.h"
#include "common/message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool identifyWrittenStream(int fd, FileIdentity& identity) {
    struct stat info {};
    if (fstat(fd, &info) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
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

void addInput(std::vector<NamedFile>& inputs, const std::string& what, const std::string& path) {
    if (path == kStandardStreamArgument) {
        addStandardInput(inputs, what);
        return;
    }
    FileIdentity identity{};
    if (identifyPath(path, identity)) {
        inputs.push_back({what, identity});
    }
}

void addStandardInput(std::vector<NamedFile>& inputs, const std::string& what) {
    FileIdentity identity{};
    if (identifyRegularFile(STDIN_FILENO, identity)) {
        inputs.push_back({what, identity});
    }
}

bool addOutput(std::vector<NamedFile>& outputs, const char* option, const std::string& path,
               Failure& failure) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
        return true;
    }
    FileIdentity identity{};
    if (!identifyPath(path, identity)) {
        failure = {kExitFailure, "cannot write " + inQuotes(path) + ": " + std::strerror(errno)};
        return false;
    }
    outputs.push_back({std::string(option) + " " + inQuotes(path), identity});
    return true;
}

bool refuseClashes(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                   Failure& failure) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedFile& input : inputs) {
            if (sameFile(outputs[i].identity, input.identity)) {
                failure = {kExitBadInput, outputs[i].what + " is " + input.what +
                                              "; an output never replaces an input"};
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(outputs[i].identity, outputs[j].identity)) {
                failure = {kExitBadInput,
                           outputs[j].what + " and " + outputs[i].what + " are the same file"};
                return false;
            }
            if (isDirectlyInside(outputs[j].identity, outputs[i].identity) ||
                isDirectlyInside(outputs[i].identity, outputs[j].identity)) {
                failure = {kExitBadInput, outputs[j].what + " and " + outputs[i].what +
                                              ": one would be written inside the other"};
                return false;
            }
        }
    }
    return true;
}
