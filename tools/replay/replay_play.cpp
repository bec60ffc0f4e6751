// A replay's run: the frames played and each one recorded, the comparison's report, and the
// ends of a run on a failed write or a stop.
#include "replay/replay_detail.h"

#include "common/buffered_output.h"
#include "common/cores.h"
#include "common/csv.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/frame_writer.h"
#include "common/frames_folder.h"
#include "common/goal.h"
#include "common/level_frames.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/row_writer.h"
#include "common/script_file.h"
#include "common/script_player.h"
#include "common/sprite_sheet.h"
#include "common/stop_signal.h"
#include "constants.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "replay/path_picture.h"
#include "replay/replay_options.h"
#include "replay/trace_compare.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// Within a run: stop now and exit with status 0, as when the reader of the CSV has gone.
constexpr int kStopQuietly = -1;

namespace replaying {

namespace {

// Whether the frame's row goes into the CSV.
bool printsRow(const ReplayOptions& options, std::int64_t frame, std::int64_t lastFrame) {
    if (frame == lastFrame) {
        return true;
    }
    if (options.last) {
        return false;
    }
    return options.every == 0 || frame == 1 || frame % options.every == 0;
}

std::string writeFailure(const std::string& path, int error) {
    return "cannot write " + inQuotes(path) + ": " + std::strerror(error);
}

}  // namespace

int Replay::run() {
    core.init();
    // The game's renderer waits for vertical sync, which SDL imitates with a sleep where
    // the driver has none; the tool runs as fast as it can.
    SDL_RenderSetVSync(core.renderer, 0);
    int status = prepare();
    if (status == 0) {
        status = play();
    }
    if (status == 0) {
        status = finish();
    }
    // The encoding threads stop before the folder they write into goes.
    frameWriter.reset();
    folder.discard();
    pngFile.discard();
    picture.destroy();
    core.close();
    return status == kStopQuietly ? kExitDone : status;
}

// Ends the run on a failed CSV write. A reader that stops reading (`| head`) has what it
// wanted, unless a file was still to be made.
int Replay::csvFailure() {
    const int error = rows.error();
    if (error == EPIPE && !makesFiles(options)) {
        return kStopQuietly;
    }
    return fail(kExitFailure, std::string("cannot write standard output: ") + std::strerror(error));
}

int Replay::play() {
    const std::string& header = csvHeader();
    if (options.expect.empty() && !csv.write(header.data(), header.size())) {
        return csvFailure();
    }
    LevelFrames frames(core, level(), *player);
    // Only the saved frames need the game's drawing; without them the run is headless.
    frames.target = drawsFrames(options) ? core.renderer : nullptr;
    ScriptPlayer script(runs, &checks);
    bool quit = false;
    while (script.playNext(frames, quit)) {
        const int status = record(frames, quit);
        if (status != 0) {
            return status;
        }
        // A drawn frame costs far more than a write: the rows stream as they come, and a
        // reader that has gone is seen at once.
        if (drawsFrames(options) && !rows.flush()) {
            return csvFailure();
        }
        if (quit) {
            return interrupted(frames.frame);
        }
    }
    if (script.failure() != nullptr) {
        if (!rows.flush()) {
            return csvFailure();
        }
        return checkFailed(script, false);
    }
    // A headless run has not looked at the last frame's events yet.
    if (frames.frame > 0 && frames.drain()) {
        return interrupted(frames.frame);
    }
    return 0;
}

// Ends the run after `frame`, its row written.
int Replay::interrupted(std::int64_t frame) {
    if (!rows.flush()) {
        return csvFailure();
    }
    return fail(kExitInterrupted, "interrupted after frame " + std::to_string(frame));
}

// Writes what the options ask of the frame just run.
int Replay::record(const LevelFrames& frames, bool quit) {
    if (frameWriter && !saveFrame(frames.frame)) {
        return kExitFailure;
    }
    if (!options.png.empty()) {
        picture.add(frames.player.posX, frames.player.posY);
    }
    if (!options.expect.empty()) {
        char row[kCsvRowCapacity];
        const std::size_t length = frames.row(row);
        const TraceComparison::Outcome outcome = trace.compare(std::string_view(row, length));
        if (outcome == TraceComparison::Outcome::kDifferent) {
            return report(kExitNo);
        }
        if (outcome != TraceComparison::Outcome::kSame) {
            return traceFailure(outcome);
        }
    } else if ((quit || printsRow(options, frames.frame, lastFrame)) && !frames.writeRow(rows)) {
        return csvFailure();
    }
    return 0;
}

// Ends the run on a stored trace that is not one, cannot be read, or whose reading a stop
// request ended.
int Replay::traceFailure(TraceComparison::Outcome outcome) {
    const int status = outcome == TraceComparison::Outcome::kNotATrace     ? kExitBadInput
                       : outcome == TraceComparison::Outcome::kInterrupted ? kExitInterrupted
                                                                           : kExitFailure;
    return fail(status, trace.message());
}

// The comparison's one line, on standard output. The status is the verdict, whatever
// becomes of the line: a reader that has gone is not told, a failed write is said.
int Replay::report(int verdict) {
    const std::string line = trace.message() + "\n";
    if ((!csv.write(line.data(), line.size()) || !csv.flush()) && csv.error() != EPIPE) {
        fail(kExitFailure,
             std::string("cannot write standard output: ") + std::strerror(csv.error()));
    }
    return verdict;
}

// Hands the frame just drawn to the encoding threads; false, said, when a frame before it
// or this one could not be written.
bool Replay::saveFrame(std::int64_t frame) {
    void* pixels = frameWriter->next();
    if (pixels != nullptr) {
        SDL_RenderReadPixels(core.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels,
                             frameWriter->pitch());
    }
    if (pixels == nullptr || !frameWriter->write(folder.tempPath(frame), folder.finalPath(frame))) {
        std::string error;
        frameWriter->finish(error);
        fail(kExitFailure, error);
        return false;
    }
    return true;
}

int Replay::finish() {
    if (!options.expect.empty()) {
        const TraceComparison::Outcome outcome = trace.finish();
        if (outcome != TraceComparison::Outcome::kSame &&
            outcome != TraceComparison::Outcome::kDifferent) {
            return traceFailure(outcome);
        }
        const int status = report(outcome == TraceComparison::Outcome::kSame ? kExitDone : kExitNo);
        if (status != kExitDone) {
            return status;
        }
    } else if (!rows.flush()) {
        return csvFailure();
    }
    if (!options.png.empty()) {
        std::string reason;
        if (!picture.save(pngFile, reason)) {
            return fail(kExitFailure, "cannot write " + inQuotes(options.png) + ": " + reason);
        }
    }
    if (frameWriter) {
        std::string error;
        if (!frameWriter->finish(error)) {
            return fail(kExitFailure, error);
        }
    }
    if (!options.frames.empty() && !folder.commit()) {
        return fail(kExitFailure, writeFailure(options.frames, errno));
    }
    return 0;
}

}  // namespace replaying
