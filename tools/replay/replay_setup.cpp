// A replay's preparation: the names its messages use, the check lines bound, the outputs
// opened, the picture's span and the ghost drawn.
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

namespace replaying {

// The threads beside the one that plays the frames: --threads less that one, or one for each
// other core.
int helperThreads(const ReplayOptions& options) {
    return threadsToUse(options.threads) - 1;
}

// Those that format the CSV's rows: none when the frames are drawn, since each row is then
// written as its frame ends, and the helpers encode the frames instead.
int formattingThreads(const ReplayOptions& options) {
    return drawsFrames(options) ? 0 : helperThreads(options);
}

// The name a message gives the script or the ghost's.
std::string Replay::scriptName(bool ofGhost) const {
    if (ofGhost) {
        return echoed(options.ghost);
    }
    return options.script.empty() || options.script == kStandardStreamArgument
               ? kStdinName
               : echoed(options.script);
}

// Check lines name the level's objects; a number it does not have is a bad line.
int Replay::bindCheckLines() {
    const std::vector<SDL_Rect> boxes = objectBoxes(level());
    ScriptError bad{};
    if (!bindChecks(checks, boxes, bad)) {
        return fail(kExitBadInput, scriptLineMessage(scriptName(false), bad.line, bad.message));
    }
    if (!bindChecks(ghostChecks, boxes, bad)) {
        return fail(kExitBadInput, scriptLineMessage(scriptName(true), bad.line, bad.message));
    }
    return 0;
}

// A check line that failed stops the run: the answer is no.
int Replay::checkFailed(const ScriptPlayer& script, bool ofGhost) {
    const CheckFailure* failure = script.failure();
    if (failure == nullptr) {
        return 0;
    }
    return fail(kExitNo, scriptLineMessage(scriptName(ofGhost), failure->line, failure->message));
}

int Replay::prepare() {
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
            return fail(kExitFailure, std::string("cannot make the picture: ") + SDL_GetError());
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

// The part of a long level the picture shows: the span the paths cover, with a margin
// each side, within the level and at most kMaxPictureWidth wide. Found by playing the
// runs once headless before the run, since the picture is drawn as the frames go.
int Replay::pathSpan(int& left, int& width) {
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
    const std::int64_t from = std::clamp<std::int64_t>(lowest - kPictureMargin, 0, level().width());
    const std::int64_t to =
        std::clamp<std::int64_t>(highest + kPlayerSize + kPictureMargin, from, level().width());
    left = static_cast<int>(from);
    width = static_cast<int>(
        std::min<std::int64_t>(std::max<std::int64_t>(to - from, 1), kMaxPictureWidth));
    if (to - from > kMaxPictureWidth) {
        fail(kExitDone, "the paths cover x " + std::to_string(from) + " to " + std::to_string(to) +
                            "; the picture shows x " + std::to_string(from) + " to " +
                            std::to_string(from + kMaxPictureWidth));
    }
    return 0;
}

// The ghost's whole run, headless, its path drawn under the one to come.
int Replay::drawGhost() {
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

}  // namespace replaying
