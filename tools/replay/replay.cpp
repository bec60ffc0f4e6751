#include "replay.h"

#include "buffered_output.h"
#include "constants.h"
#include "core.h"
#include "cores.h"
#include "csv.h"
#include "exit_status.h"
#include "failure.h"
#include "frame_writer.h"
#include "frames_folder.h"
#include "goal.h"
#include "level.h"
#include "level_frames.h"
#include "message.h"
#include "output_file.h"
#include "path_picture.h"
#include "player.h"
#include "replay_options.h"
#include "row_writer.h"
#include "script_file.h"
#include "script_player.h"
#include "sprite_sheet.h"
#include "stop_signal.h"
#include "trace_compare.h"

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

namespace {

// Whether the frame's row goes into the CSV.
bool printsRow(const Options& options, std::int64_t frame, std::int64_t lastFrame) {
    if (frame == lastFrame) {
        return true;
    }
    if (options.last) {
        return false;
    }
    return options.every == 0 || frame == 1 || frame % options.every == 0;
}

// The threads beside the one that plays the frames: --threads less that one, or one for each
// other core.
int helperThreads(const Options& options) {
    const std::int64_t threads = options.threads != 0 ? options.threads : availableCores();
    return static_cast<int>(threads - 1);
}

// Those that format the CSV's rows: none when the frames are drawn, since each row is then
// written as its frame ends, and the helpers encode the frames instead.
int formattingThreads(const Options& options) {
    return drawsFrames(options) ? 0 : helperThreads(options);
}

std::string writeFailure(const std::string& path, int error) {
    return "cannot write " + inQuotes(path) + ": " + std::strerror(error);
}

// One replay: the core, the player and every output, made and released together.
class Replay {
  public:
    Replay(const Options& options, const Level* given, const std::vector<KeyRun>& runs,
           const std::vector<KeyRun>& ghost, const std::vector<CheckLine>& checks,
           const std::vector<CheckLine>& ghostChecks)
        : options(options),
          given(given),
          runs(runs),
          ghost(ghost),
          checks(checks),
          ghostChecks(ghostChecks),
          lastFrame(totalFrames(runs)),
          csv(STDOUT_FILENO),
          rows(csv, formattingThreads(options)) {}

    int run() {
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

  private:
    const Options& options;
    const Level* given;  // null: level one
    const std::vector<KeyRun>& runs;
    const std::vector<KeyRun>& ghost;
    std::vector<CheckLine> checks;  // bound to the level before the first frame
    std::vector<CheckLine> ghostChecks;
    const std::int64_t lastFrame;
    Core core;
    std::optional<Player> player;
    BufferedOutput csv;
    RowWriter rows;  // the CSV's rows, after the header
    TraceComparison trace;
    PathPicture picture;
    OutputFile pngFile;
    FramesFolder folder;
    std::optional<FrameWriter> frameWriter;  // --frames' pictures

    // The name a message gives the script or the ghost's.
    std::string scriptName(bool ofGhost) const {
        if (ofGhost) {
            return echoed(options.ghost);
        }
        return options.script.empty() || options.script == kStdinArgument ? kStdinName
                                                                          : echoed(options.script);
    }

    // Check lines name the level's objects; a number it does not have is a bad line.
    int bindCheckLines() {
        const std::vector<SDL_Rect> boxes = objectBoxes(level());
        ScriptError bad{};
        if (!bindChecks(checks, boxes, bad)) {
            return fail(kExitBadInput,
                        scriptName(false) + ":" + std::to_string(bad.line) + ": " + bad.message);
        }
        if (!bindChecks(ghostChecks, boxes, bad)) {
            return fail(kExitBadInput,
                        scriptName(true) + ":" + std::to_string(bad.line) + ": " + bad.message);
        }
        return 0;
    }

    // A check line that failed stops the run with status 1.
    int checkFailed(const ScriptPlayer& script, bool ofGhost) {
        const CheckFailure* failure = script.failure();
        if (failure == nullptr) {
            return 0;
        }
        return fail(kExitFailure, scriptName(ofGhost) + ":" + std::to_string(failure->line) + ": " +
                                      failure->message);
    }

    int prepare() {
        const int bound = bindCheckLines();
        if (bound != 0) {
            return bound;
        }
        if (!options.expect.empty()) {
            const TraceComparison::Outcome opened = trace.open(options.expect);
            if (opened != TraceComparison::Outcome::kSame) {
                return traceFailure(opened);
            }
        }
        if (!options.png.empty()) {
            if (!pngFile.open(options.png)) {
                return fail(kExitFailure,
                            "cannot write " + inQuotes(options.png) + ": " + pngFile.reason());
            }
            int left = 0;
            int width = level().width();
            if (width > kMaxPictureWidth) {
                const int status = pathSpan(left, width);
                if (status != 0) {
                    return status;
                }
            }
            if (!picture.create(width, core.screenHeight, left)) {
                return fail(kExitFailure,
                            std::string("cannot make the picture: ") + SDL_GetError());
            }
            picture.drawLevel(level());
        }
        if (!options.frames.empty()) {
            std::string error;
            if (!folder.open(options.frames, lastFrame, error)) {
                return fail(kExitFailure, error);
            }
            frameWriter.emplace(core.screenWidth, core.screenHeight, helperThreads(options));
        }
        // The sheet's failure lines go to standard error, never into the CSV.
        player.emplace(&core.renderer, spriteSheetPath(), stderr);
        if (!options.ghost.empty()) {
            return drawGhost();
        }
        return 0;
    }

    const Level& level() { return given != nullptr ? *given : core.levelOne(); }

    // The part of a long level the picture shows: the span the paths cover, with a margin
    // each side, within the level and at most kMaxPictureWidth wide. Found by playing the
    // runs once headless before the run, since the picture is drawn as the frames go.
    int pathSpan(int& left, int& width) {
        std::int64_t lowest = INT64_MAX;
        std::int64_t highest = INT64_MIN;
        for (const std::vector<KeyRun>* lines : {&runs, &ghost}) {
            Player other = sheetlessPlayer(core);
            LevelFrames frames(core, level(), other);
            ScriptPlayer script(*lines);
            bool quit = false;
            while (script.playNext(frames, quit)) {
                if (quit) {
                    return fail(kExitInterrupted, "interrupted while measuring the paths");
                }
                lowest = std::min<std::int64_t>(lowest, other.posX);
                highest = std::max<std::int64_t>(highest, other.posX);
            }
        }
        if (lowest > highest) {
            lowest = highest = 0;  // no frame: the level's start
        }
        const std::int64_t from =
            std::clamp<std::int64_t>(lowest - kPictureMargin, 0, level().width());
        const std::int64_t to =
            std::clamp<std::int64_t>(highest + kPlayerSize + kPictureMargin, from, level().width());
        left = static_cast<int>(from);
        width = static_cast<int>(
            std::min<std::int64_t>(std::max<std::int64_t>(to - from, 1), kMaxPictureWidth));
        if (to - from > kMaxPictureWidth) {
            fail(kExitDone, "the paths cover x " + std::to_string(from) + " to " +
                                std::to_string(to) + "; the picture shows x " +
                                std::to_string(from) + " to " +
                                std::to_string(from + kMaxPictureWidth));
        }
        return 0;
    }

    // The ghost's whole run, headless, its path drawn under the one to come.
    int drawGhost() {
        // It never draws, so it needs no sheet.
        Player other = sheetlessPlayer(core);
        picture.startPath(kGhostColour, false);
        LevelFrames frames(core, level(), other);
        ScriptPlayer script(ghost, &ghostChecks);
        bool quit = false;
        while (script.playNext(frames, quit)) {
            if (quit) {
                return fail(kExitInterrupted, "interrupted while drawing the ghost");
            }
            picture.add(other.posX, other.posY);
        }
        const int checked = checkFailed(script, true);
        if (checked != 0) {
            return checked;
        }
        picture.startPath(kMainPathColour, true);
        return 0;
    }

    // Ends the run on a failed CSV write. A reader that stops reading (`| head`) has what it
    // wanted, unless a file was still to be made.
    int csvFailure() {
        const int error = rows.error();
        if (error == EPIPE && !makesFiles(options)) {
            return kStopQuietly;
        }
        return fail(kExitFailure,
                    std::string("cannot write standard output: ") + std::strerror(error));
    }

    int play() {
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
    int interrupted(std::int64_t frame) {
        if (!rows.flush()) {
            return csvFailure();
        }
        return fail(kExitInterrupted, "interrupted after frame " + std::to_string(frame));
    }

    // Writes what the options ask of the frame just run.
    int record(const LevelFrames& frames, bool quit) {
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
                return report(kExitFailure);
            }
            if (outcome != TraceComparison::Outcome::kSame) {
                return traceFailure(outcome);
            }
        } else if ((quit || printsRow(options, frames.frame, lastFrame)) &&
                   !frames.writeRow(rows)) {
            return csvFailure();
        }
        return 0;
    }

    // Ends the run on a stored trace that is not one, cannot be read, or whose reading a stop
    // request ended.
    int traceFailure(TraceComparison::Outcome outcome) {
        const int status = outcome == TraceComparison::Outcome::kNotATrace     ? kExitBadInput
                           : outcome == TraceComparison::Outcome::kInterrupted ? kExitInterrupted
                                                                               : kExitFailure;
        return fail(status, trace.message());
    }

    // The comparison's one line, on standard output. The status is the verdict, whatever
    // becomes of the line: a reader that has gone is not told, a failed write is said.
    int report(int verdict) {
        const std::string line = trace.message() + "\n";
        if ((!csv.write(line.data(), line.size()) || !csv.flush()) && csv.error() != EPIPE) {
            fail(kExitFailure,
                 std::string("cannot write standard output: ") + std::strerror(csv.error()));
        }
        return verdict;
    }

    // Hands the frame just drawn to the encoding threads; false, said, when a frame before it
    // or this one could not be written.
    bool saveFrame(std::int64_t frame) {
        void* pixels = frameWriter->next();
        if (pixels != nullptr) {
            SDL_RenderReadPixels(core.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels,
                                 frameWriter->pitch());
        }
        if (pixels == nullptr ||
            !frameWriter->write(folder.tempPath(frame), folder.finalPath(frame))) {
            std::string error;
            frameWriter->finish(error);
            fail(kExitFailure, error);
            return false;
        }
        return true;
    }

    int finish() {
        if (!options.expect.empty()) {
            const TraceComparison::Outcome outcome = trace.finish();
            if (outcome != TraceComparison::Outcome::kSame &&
                outcome != TraceComparison::Outcome::kDifferent) {
                return traceFailure(outcome);
            }
            const int status =
                report(outcome == TraceComparison::Outcome::kSame ? kExitDone : kExitFailure);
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
};

}  // namespace

int runReplay(const Options& options, const Level* level, const std::vector<KeyRun>& runs,
              const std::vector<KeyRun>& ghost, const std::vector<CheckLine>& checks,
              const std::vector<CheckLine>& ghostChecks) {
    // Chosen here, over anything in the environment: the tool never shows a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    Replay replay(options, level, runs, ghost, checks, ghostChecks);
    return replay.run();
}
