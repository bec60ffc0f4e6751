#include "common/buffered_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

BufferedOutput::BufferedOutput(int fd, std::size_t capacity)
    : fd(fd), buffer(capacity), used(0), errorNumber(0) {}

char* BufferedOutput::room(std::size_t size) {
    if (errorNumber != 0 || size > buffer.size()) {
        return nullptr;
    }
    if (buffer.size() - used < size && !flush()) {
        return nullptr;
    }
    return buffer.data() + used;
}

void BufferedOutput::advance(std::size_t size) {
    used += size;
}

bool BufferedOutput::write(const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t part = size < buffer.size() ? size : buffer.size();
        char* at = room(part);
        if (at == nullptr) {
            return false;
        }
        std::memcpy(at, data, part);
        advance(part);
        data += part;
        size -= part;
    }
    return true;
}

bool BufferedOutput::flush() {
    if (errorNumber != 0) {
        return false;
    }
    if (!writeAll(fd, buffer.data(), used)) {
        errorNumber = errno;
        return false;
    }
    used = 0;
    return true;
}

int BufferedOutput::error() const {
    return errorNumber;
}
