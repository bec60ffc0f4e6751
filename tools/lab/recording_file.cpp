#include "recording_file.h"

#include "buffered_output.h"
#include "csv.h"
#include "output_file.h"
#include "script.h"
#include "script_player.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

bool add(BufferedOutput& out, const std::string& text) {
    return out.write(text.data(), text.size());
}

// A `set` line for each parameter that differs between the two records.
bool writeChanges(BufferedOutput& out, const MotionParams& before, const MotionParams& after) {
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        const std::string now = motionParamText(after, param);
        if (now == motionParamText(before, param)) {
            continue;
        }
        if (!add(out, std::string("set ") + param.name + " " + now + "\n")) {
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
    return writeOutputFile(
        path,
        [&](BufferedOutput& out) {
            char line[128];
            int length = std::snprintf(line, sizeof line,
                                       "# Level one of Platform Test!, recorded by platform-lab:\n"
                                       "# %" PRId64 " frames, %" PRId64 " rerecords.\n",
                                       recording.total(), recording.rerecords);
            if (length < 0 || !out.write(line, static_cast<std::size_t>(length))) {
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
                length = std::snprintf(line, sizeof line, "%" PRId64 " %s\n", count,
                                       keyNames(held).c_str());
                if (length < 0 || !out.write(line, static_cast<std::size_t>(length))) {
                    return false;
                }
                frame += count;
            }
            return true;
        },
        error);
}

bool saveTrace(const Recording& recording, const std::string& path, std::string& error) {
    return writeOutputFile(
        path,
        [&](BufferedOutput& out) {
            if (!out.write(csvHeader().data(), csvHeader().size())) {
                return false;
            }
            char row[kCsvRowCapacity];
            for (std::int64_t frame = 1; frame <= recording.total(); ++frame) {
                const FrameRow values = frameRow(frame, recording.keysOf(frame),
                                                 recording.states[static_cast<std::size_t>(frame)]);
                if (!out.write(row, formatRow(values, row))) {
                    return false;
                }
            }
            return true;
        },
        error);
}
