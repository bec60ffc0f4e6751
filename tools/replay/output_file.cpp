#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr const char* kTempSuffix = ".tmp-XXXXXX";

OutputFile::OutputFile() {}

bool OutputFile::open(const std::string& path) {
    this->path = path;
    std::vector<char> name(path.begin(), path.end());
    name.insert(name.end(), kTempSuffix, kTempSuffix + std::char_traits<char>::length(kTempSuffix));
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp makes the file private; the finished file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temp = name.data();
    return true;
}

const std::string& OutputFile::tempPath() const {
    return temp;
}

bool OutputFile::commit() {
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        return false;
    }
    temp.clear();
    return true;
}

void OutputFile::discard() {
    if (!temp.empty()) {
        std::remove(temp.c_str());
        temp.clear();
    }
}
