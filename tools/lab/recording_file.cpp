#include "recording_file.h"

#include "csv.h"
#include "message.h"
#include "output_file.h"
#include "script.h"
#include "script_player.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

constexpr std::size_t kWriteChunk = 1 << 16;  // bytes gathered before each write

namespace {

std::string failure(const std::string& path, int code) {
    return "cannot write " + inQuotes(path) + ": " + std::strerror(code != 0 ? code : EIO);
}

// Gathers text for an OutputFile and hands it over in large chunks, each write checked.
class ChunkedWriter {
  public:
    explicit ChunkedWriter(OutputFile& file) : file(file) { text.reserve(kWriteChunk * 2); }

    bool add(const char* data, std::size_t size) {
        text.append(data, size);
        return text.size() < kWriteChunk || flush();
    }

    bool flush() {
        const bool written = file.write(text.data(), text.size());
        text.clear();
        return written;
    }

  private:
    OutputFile& file;
    std::string text;
};

// Makes the temporary file of `path`; a folder of that name is refused before anything is made.
bool openOutput(const std::string& path, OutputFile& file, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = failure(path, EISDIR);
        return false;
    }
    errno = 0;
    if (!file.open(path)) {
        error = failure(path, errno);
        return false;
    }
    return true;
}

// Writes through `write` into the temporary file of `path` and renames it into place only
// when every write and the close succeeded; on failure nothing is left.
template <typename Write>
bool writeComplete(const std::string& path, std::string& error, Write&& write) {
    OutputFile file;
    if (!openOutput(path, file, error)) {
        return false;
    }
    ChunkedWriter writer(file);
    if (!write(writer) || !writer.flush() || !file.commit()) {
        error = failure(path, errno);
        file.discard();
        return false;
    }
    return true;
}

// A `set` line for each parameter that differs between the two records.
bool writeChanges(ChunkedWriter& out, const MotionParams& before, const MotionParams& after) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        const std::string now = motionParamText(after, param);
        if (now == motionParamText(before, param)) {
            continue;
        }
        const std::string line = std::string("set ") + param.name + " " + now + "\n";
        if (!out.add(line.c_str(), line.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace

Recording takeOfScript(const std::vector<KeyRun>& runs, const std::vector<std::string>& marks,
                       std::int64_t capacity, bool& cut) {
    Recording take(capacity);
    ScriptPlayer player(runs);
    MotionParams motion;
    unsigned keys = 0;
    std::vector<std::size_t> passed;
    const auto markPassed = [&] {
        for (const std::size_t mark : passed) {
            take.mark(take.total(), mark < marks.size() ? marks[mark] : std::string());
        }
        passed.clear();
    };
    cut = false;
    while (player.next(motion, keys, &passed)) {
        markPassed();
        if (!take.append(keys, motion)) {
            cut = true;
            return take;
        }
    }
    markPassed();
    return take;
}

bool saveScript(const Recording& recording, const std::string& path, std::string& error) {
    return writeComplete(path, error, [&](ChunkedWriter& out) {
        char line[128];
        int length = std::snprintf(line, sizeof line,
                                   "# Level one of Platform Test!, recorded by platform-lab:\n"
                                   "# %" PRId64 " frames, %" PRId64 " rerecords.\n",
                                   recording.total(), recording.rerecords);
        if (length < 0 || !out.add(line, static_cast<std::size_t>(length))) {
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
            if (length < 0 || !out.add(line, static_cast<std::size_t>(length))) {
                return false;
            }
            frame += count;
        }
        return true;
    });
}

bool saveTrace(const Recording& recording, const std::string& path, std::string& error) {
    return writeComplete(path, error, [&](ChunkedWriter& out) {
        if (!out.add(kCsvHeader, std::strlen(kCsvHeader))) {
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
            if (!out.add(row, formatRow(values, row))) {
                return false;
            }
        }
        return true;
    });
}

bool probeOutput(const std::string& path, std::string& error) {
    OutputFile probe;
    if (!openOutput(path, probe, error)) {
        return false;
    }
    probe.discard();
    return true;
}
