#include "lab/recording_file.h"

#include "common/buffered_output.h"
#include "common/csv.h"
#include "common/output_file.h"
#include "common/script.h"
#include "common/script_player.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

constexpr std::int64_t kProgressEvery = 1 << 16;  // frames between two reports of a save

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
                       std::int64_t capacity, bool& cut, const std::vector<CheckLine>& checks) {
    Recording take(capacity);
    ScriptPlayer player(runs);
    MotionParams motion;
    unsigned keys = 0;
    std::vector<std::size_t> passed;
    std::vector<std::size_t> checked;
    const auto markPassed = [&] {
        for (const std::size_t mark : passed) {
            take.mark(take.total(), mark < marks.size() ? marks[mark] : std::string());
        }
        passed.clear();
        for (const std::size_t check : checked) {
            if (check < checks.size()) {
                take.checks.push_back(TakeCheck{take.total(), checks[check].goal});
            }
        }
        checked.clear();
    };
    cut = false;
    while (player.next(motion, keys, &passed, &checked)) {
        markPassed();
        if (!take.append(keys, motion)) {
            cut = true;
            return take;
        }
    }
    markPassed();
    return take;
}

bool saveScript(const Recording& recording, const std::string& path, std::string& error,
                std::atomic<std::int64_t>* progress, std::int64_t before) {
    return writeOutputFile(
        path,
        [&](BufferedOutput& out) {
            char line[256];
            const std::string what = recording.level == kLevelOneName
                                         ? std::string("Level one of Platform Test!")
                                         : "The level " + recording.level;
            int length = std::snprintf(line, sizeof line,
                                       "# %s, recorded by platform-lab:\n"
                                       "# %" PRId64 " frames, %" PRId64 " rerecords.\n",
                                       what.c_str(), recording.total(), recording.rerecords);
            if (length < 0 || !out.write(line, static_cast<std::size_t>(length))) {
                return false;
            }
            // The markers after the frames they name, frame 0's before the first, and the
            // checks after them.
            const std::vector<Marker>& markers = recording.markers;
            const std::vector<TakeCheck>& checks = recording.checks;
            std::size_t marker = 0;
            std::size_t check = 0;
            const auto writeMarkers = [&](std::int64_t frame) {
                for (; marker < markers.size() && markers[marker].frame <= frame; ++marker) {
                    if (!add(out, "mark " + markers[marker].name + "\n")) {
                        return false;
                    }
                }
                for (; check < checks.size() && checks[check].frame <= frame; ++check) {
                    if (!add(out, "check " + checks[check].goal.text + "\n")) {
                        return false;
                    }
                }
                return true;
            };
            if (!writeMarkers(0)) {
                return false;
            }
            // A script starts with the game's values; a change is written where it was played.
            // Runs end where the keys or the parameters change and at a marked frame.
            const MotionParams game;
            std::int64_t nextProgress = kProgressEvery;
            std::int64_t frame = 1;
            while (frame <= recording.total()) {
                const std::size_t at = static_cast<std::size_t>(frame);
                const std::uint32_t motion = recording.motionOf[at];
                if (frame == 1 || motion != recording.motionOf[at - 1]) {
                    const MotionParams& earlier = frame == 1 ? game : recording.motionAt(frame - 1);
                    if (!writeChanges(out, earlier, recording.motionAt(frame))) {
                        return false;
                    }
                }
                const std::uint8_t held = recording.keys[at - 1];
                const std::int64_t markerFrame =
                    marker < markers.size() ? markers[marker].frame : recording.total();
                const std::int64_t checkFrame =
                    check < checks.size() ? checks[check].frame : recording.total();
                const std::int64_t last = std::min(
                    {recording.total(), frame + kMaxRunFrames - 1, markerFrame, checkFrame});
                std::int64_t end = frame;
                while (end < last && recording.keys[static_cast<std::size_t>(end)] == held &&
                       recording.motionOf[static_cast<std::size_t>(end) + 1] == motion) {
                    ++end;
                }
                char* const stop = std::to_chars(line, line + sizeof line, end - frame + 1).ptr;
                *stop = ' ';
                const std::string_view keys = keyNamesView(held);
                std::memcpy(stop + 1, keys.data(), keys.size());
                stop[1 + keys.size()] = '\n';
                if (!out.write(line, static_cast<std::size_t>(stop + 2 + keys.size() - line)) ||
                    !writeMarkers(end)) {
                    return false;
                }
                frame = end + 1;
                if (progress != nullptr && frame >= nextProgress) {
                    progress->store(before + frame - 1);
                    nextProgress = frame + kProgressEvery;
                }
            }
            return writeMarkers(INT64_MAX);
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
