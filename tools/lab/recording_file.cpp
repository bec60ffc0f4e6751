#include "recording_file.h"

#include "csv.h"
#include "output_file.h"
#include "script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

std::string failure(const std::string& path, int code) {
    return "cannot write '" + path + "': " + std::strerror(code);
}

// Writes through `write` into the temporary file of `path` and renames it into place only
// when every write, the flush and the close succeeded.
template <typename Write>
bool writeComplete(const std::string& path, std::string& error, Write&& write) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = failure(path, EISDIR);
        return false;
    }
    OutputFile file;
    if (!file.open(path)) {
        error = failure(path, errno);
        return false;
    }
    std::FILE* out = std::fopen(file.tempPath().c_str(), "w");
    if (out == nullptr) {
        error = failure(path, errno);
        file.discard();
        return false;
    }
    errno = 0;
    bool ok = write(out);
    int code = errno;
    if (ok && (std::fflush(out) != 0 || std::ferror(out) != 0)) {
        ok = false;
        code = errno;
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && !file.commit()) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        // A failure that left no reason is still a failure of the device.
        error = failure(path, code != 0 ? code : EIO);
        file.discard();
    }
    return ok;
}

bool writeLine(std::FILE* out, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, out) == length;
}

// A `set` line for each parameter that differs between the two records.
bool writeChanges(std::FILE* out, const MotionParams& before, const MotionParams& after) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        const std::string now = motionParamText(after, param);
        if (now == motionParamText(before, param)) {
            continue;
        }
        const std::string line = std::string("set ") + param.name + " " + now + "\n";
        if (!writeLine(out, line.c_str(), line.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool saveScript(const Recording& recording, const std::string& path, std::string& error) {
    return writeComplete(path, error, [&](std::FILE* out) {
        char line[128];
        int length = std::snprintf(line, sizeof line,
                                   "# Level one of Platform Test!, recorded by platform-lab:\n"
                                   "# %" PRId64 " frames, %" PRId64 " rerecords.\n",
                                   recording.total(), recording.rerecords);
        if (length < 0 || !writeLine(out, line, static_cast<std::size_t>(length))) {
            return false;
        }
        // A script starts with the game's values; a change is written where it was played.
        const MotionParams game;
        std::int64_t frame = 1;
        while (frame <= recording.total()) {
            const unsigned held = recording.keysOf(frame);
            const std::uint32_t motion = recording.motionOf[static_cast<std::size_t>(frame)];
            const MotionParams& before = frame == 1 ? game : recording.motionAt(frame - 1);
            if (!writeChanges(out, before, recording.motionAt(frame))) {
                return false;
            }
            std::int64_t count = 1;
            while (frame + count <= recording.total() && count < kMaxRunFrames &&
                   recording.keysOf(frame + count) == held &&
                   recording.motionOf[static_cast<std::size_t>(frame + count)] == motion) {
                ++count;
            }
            length =
                std::snprintf(line, sizeof line, "%" PRId64 " %s\n", count, keyNames(held).c_str());
            if (length < 0 || !writeLine(out, line, static_cast<std::size_t>(length))) {
                return false;
            }
            frame += count;
        }
        return true;
    });
}

bool saveTrace(const Recording& recording, const std::string& path, std::string& error) {
    return writeComplete(path, error, [&](std::FILE* out) {
        if (!writeLine(out, kCsvHeader, std::strlen(kCsvHeader))) {
            return false;
        }
        char row[kCsvRowCapacity];
        for (std::int64_t frame = 1; frame <= recording.total(); ++frame) {
            const FrameState& s = recording.states[static_cast<std::size_t>(frame)];
            const FrameRow values{frame,        recording.keysOf(frame),
                                  s.posX,       s.posY,
                                  s.velX,       s.velY,
                                  s.onGround,   s.hitCeiling,
                                  s.sprinting,  s.sprintJump,
                                  s.powerTimer, s.cameraX};
            if (!writeLine(out, row, formatRow(values, row))) {
                return false;
            }
        }
        return true;
    });
}

bool probeOutput(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = failure(path, EISDIR);
        return false;
    }
    OutputFile probe;
    if (!probe.open(path)) {
        error = failure(path, errno);
        return false;
    }
    probe.discard();
    return true;
}
