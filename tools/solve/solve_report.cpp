// The solver tool's report: its figures as text, the limit reached, the answer for a goal or
// for each object, the picture of each path and the script written.
#include "solve/solve_detail.h"

#include "common/csv.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "common/level_frames.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/script.h"
#include "common/script_file.h"
#include "common/script_player.h"
#include "common/stop_signal.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "replay/path_picture.h"
#include "solve/search.h"
#include "solve/solve_options.h"

#include <SDL.h>

#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Turns a finished search into what the user reads: figures as text, a verdict on standard error,
// a script or table on standard output, and the exit status. reportGoal serves a single goal and
// reportEach one goal per object; both fall back to limitReached when the search ended with
// neither an answer nor a proof. Proven answers come from the SearchResult, and those of the quick
// search, kept in `quick`, stand in where it has none. writeScript and drawEach return success at
// once where speaks() is false, so that among several processes the first alone writes the script
// and the picture.
constexpr int kLabelHeight = 18;  // pixels above an object for its label

namespace solving {

// 41234567 as "41,234,567".
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right, so an insertion never shifts a place still to come: eight
    // digits take one at 5, then one at 2. The index is signed because a short number starts at
    // zero or below and must skip the loop.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

// The unit changes at 2^30 bytes: 536870912 gives "512.0 MiB" and 1610612736 gives "1.50 GiB".
std::string gibibytes(std::uint64_t bytes) {
    char text[32];
    if (bytes < (std::uint64_t{1} << 30)) {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1u << 20));
    } else {
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1u << 30));
    }
    return text;
}

std::string framesText(int frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// The keys of each frame as run-length lines.
std::string runLines(const std::vector<unsigned>& keys) {
    std::string text;
    std::size_t at = 0;
    while (at < keys.size()) {
        // `end` starts on the frame at `at`, which equals itself, so each pass takes at least one
        // frame and the outer loop ends. Two frames of one mask and then one of another give a
        // line of 2 and a line of 1; no frames give empty text.
        std::size_t end = at;
        while (end < keys.size() && keys[end] == keys[at]) {
            ++end;
        }
        text += std::to_string(end - at) + " " + keyNames(keys[at]) + "\n";
        at = end;
    }
    return text;
}

// The process count appears only under MPI, as in "4 processes × 8 threads"; the thread count is
// this process's own.
std::string Solve::effort(const SearchResult& result) const {
    return grouped(result.states) + " states, " + seconds(result.seconds) +
           (mpi != nullptr ? ", " + std::to_string(processes()) +
                                 (processes() == 1 ? " process × " : " processes × ")
                           : ", ") +
           std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// For a search that was stopped or ran out of memory. `proven` frames are known not to be enough,
// so the shortest solution still possible is one frame longer: 41 proven reads "no solution
// shorter than 42 frames". `what` ends that sentence for the caller.
int Solve::limitReached(const SearchResult& result, const std::string& what) {
    const int frame = result.proven + 1;
    std::string known = " at frame " + std::to_string(frame) + " after " + grouped(result.states) +
                        " states: no solution shorter than " + framesText(frame) + what;
    // With --each, quick[0] would speak for the first object alone, and the table has already
    // shown what was found for each.
    if (!options.each && quick[0].found) {
        known += "; found one of " + framesText(static_cast<int>(quick[0].keys.size()));
    }
    if (result.end == SearchEnd::kStopped) {
        std::fprintf(stderr, "interrupted%s\n", known.c_str());
        return kExitInterrupted;
    }
    // The memory limit holds for each process, so a total would not explain the end; the process
    // that ran short is named instead.
    if (result.shortProcess >= 0) {
        std::fprintf(stderr,
                     "gave up%s (process %d of %d ran short of the %s --max-memory "
                     "allows each process)\n",
                     known.c_str(), result.shortProcess, processes(), gibibytes(maxBytes).c_str());
        return kExitGaveUp;
    }
    std::fprintf(stderr, "gave up%s (%s in use of the %s --max-memory allows)\n", known.c_str(),
                 gibibytes(result.peakBytes).c_str(), gibibytes(maxBytes).c_str());
    return kExitGaveUp;
}

// The order of the cases matters: an answer in the result is optimal, the bound and exhaustion are
// proofs that there is none, and whatever remains is a limit or a stop.
int Solve::reportGoal(const SearchResult& result) {
    const GoalAnswer& answer = result.answers[0];
    if (answer.found) {
        const int frames = static_cast<int>(answer.keys.size());
        std::fprintf(stderr, "optimal: %s — no input reaches the goal in %d; %s\n",
                     framesText(frames).c_str(), frames - 1, effort(result).c_str());
        return writeScript(answer.keys, frames);
    }
    if (result.end == SearchEnd::kBound) {
        std::fprintf(stderr, "no input reaches the goal within %s (proven); %s\n",
                     framesText(result.proven).c_str(), effort(result).c_str());
        return kExitNo;
    }
    // Unlike the bound, this proof holds for any number of frames, since no reachable state is
    // left to try.
    if (result.end == SearchEnd::kExhausted) {
        std::fprintf(stderr,
                     "no input ever reaches the goal (proven): all %s states reachable were "
                     "tried, the last after %s; %s\n",
                     grouped(result.states).c_str(), framesText(result.proven).c_str(),
                     effort(result).c_str());
        return kExitNo;
    }
    const int status = limitReached(result, "");
    if (!quick[0].found) {
        return status;
    }
    // The quick search's script is still worth having after a limit. Its header states the lower
    // bound reached; with nothing proven the argument is 1, which writeScript words as not proven
    // the fewest.
    const int written =
        writeScript(quick[0].keys, static_cast<int>(quick[0].keys.size()), result.proven + 1);
    // A failed write takes over the status, so that the caller does not count on a script that was
    // not written.
    return written == kExitDone ? status : written;
}

// One index serves the goals, the level's objects, the answers and `quick`, so all four must stay
// in the same order. The table is written even if the search was cut short.
int Solve::reportEach(const Level& level, const SearchResult& result) {
    std::string table = "object  kind      x     y     w     h  frames\n";
    int open = 0;
    for (std::size_t i = 0; i < goals.size(); ++i) {
        const Level::Object& object = level.objects()[i];
        char row[160];
        std::snprintf(row, sizeof row, "%6zu  %-8s %5d %5d %5d %5d  ", i + 1,
                      object.kind == kSolidBlock ? "block" : "power-up", object.rect.x,
                      object.rect.y, object.rect.w, object.rect.h);
        table += row;
        const GoalAnswer& answer = result.answers[i];
        if (answer.found) {
            table += std::to_string(answer.keys.size()) + "\n";
        } else {
            // Counts objects without a proven answer, including those for which the quick search
            // found a path.
            ++open;
            if (result.end == SearchEnd::kBound || result.end == SearchEnd::kExhausted) {
                table += "not within " + framesText(result.proven) + " (proven)\n";
            } else {
                // A quick path of 50 frames with 41 proven reads "found 50, none shorter than 42
                // frames".
                table += quick[i].found ? "found " + std::to_string(quick[i].keys.size()) + ", "
                                        : std::string();
                table += "none shorter than " + framesText(result.proven + 1) + "\n";
            }
        }
    }
    if (!writeAll(table)) {
        return fail(kExitFailure,
                    std::string("cannot write standard output: ") + std::strerror(errno));
    }
    if (!options.png.empty()) {
        const int status = drawEach(level, result);
        if (status != 0) {
            return status;
        }
    }
    // With no object open, how the search ended no longer matters: each has its optimal answer.
    if (open == 0 || result.end == SearchEnd::kBound || result.end == SearchEnd::kExhausted) {
        std::fprintf(stderr, "each object: %zu reached, %d not within %s (proven); %s\n",
                     goals.size() - static_cast<std::size_t>(open), open,
                     framesText(result.proven).c_str(), effort(result).c_str());
        return open == 0 ? kExitDone : kExitNo;
    }
    return limitReached(result, " to the objects not reached");
}

// The level with each object's fastest path in red and its frames above it ("-" for none
// found), as --png asks.
int Solve::drawEach(const Level& level, const SearchResult& result) {
    if (!speaks()) {
        return 0;
    }
    PathPicture picture;
    OutputFile file;
    std::string reason;
    // The output is opened before anything is drawn, so a path that cannot be written fails before
    // the replays.
    bool made = file.open(options.png) &&
                picture.create(std::min(level.width(), kMaxPictureWidth), core.screenHeight);
    if (made) {
        picture.drawLevel(level);
        StateStep step(core, level, *prototype);
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const GoalAnswer& answer = best(result, i);
            picture.startPath(kMainPathColour, false);
            // Each path is replayed from the search's own start. The state is read back from the
            // step's player after each frame and handed to the next, so the points follow the
            // game's movement. An object with no answer has no keys and gets its start point only.
            ExactState state = start;
            picture.add(state.posX, state.posY);
            for (const unsigned keys : answer.keys) {
                step.play(state, keys);
                state = snapshot(step.player, level.spawn());
                picture.add(state.posX, state.posY);
            }
        }
        // Labels wait for a second loop so that no path is drawn over them.
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const SDL_Rect& box = level.objects()[i].rect;
            const GoalAnswer& answer = best(result, i);
            // An object near the top keeps its label inside the picture: y of 10 gives 0, not -8.
            picture.label(box.x + 2, std::max(0, box.y - kLabelHeight),
                          answer.found ? std::to_string(answer.keys.size()) : "-");
        }
        made = picture.save(file, reason);
    } else {
        reason = std::strerror(errno);
    }
    picture.destroy();
    if (!made) {
        file.discard();
        return fail(kExitFailure, "cannot write " + inQuotes(options.png) + ": " + reason);
    }
    return 0;
}

// The flush is part of the test because fwrite may only fill the buffer, and a full disk then
// shows at the flush. Callers read errno for the reason.
bool Solve::writeAll(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// The script replays the whole way from the spawn: the settings, the script of --from if there is
// one, the solution, then a check of the goal. `shortest` says what is proven: 0 that `frames` is
// the fewest, 1 nothing, and more that no solution is shorter than that.
int Solve::writeScript(const std::vector<unsigned>& keys, int frames, int shortest) {
    if (!speaks()) {
        return kExitDone;
    }
    std::string text = "# platform-solve" +
                       (options.level.empty() ? std::string() : " --level " + options.level) +
                       " --goal " + options.goal + "\n";
    const std::string from =
        options.from.empty() ? " from the spawn" : " from where the script below ends";
    if (shortest == 0) {
        text += "# the fewest frames" + from + ": " + framesText(frames) + ", proven\n";
    } else if (shortest == 1) {
        text += "# " + framesText(frames) + from + ", found, not proven the fewest\n";
    } else {
        text += "# " + framesText(frames) + from + ", found; none shorter than " +
                framesText(shortest) + ", proven\n";
    }
    // The settings come before the earlier script's lines because readStart applied them before
    // playing that script.
    for (const KeyRun& set : options.sets) {
        text += lineText(set) + "\n";
    }
    for (const KeyRun& run : fromRuns) {
        text += lineText(run) + "\n";
    }
    if (!options.from.empty()) {
        text += "# the solution from here on\n";
    }
    text += runLines(keys);
    text += "check " + goals[0].text + "\n";
    if (options.out.empty()) {
        if (!writeAll(text)) {
            return fail(kExitFailure,
                        std::string("cannot write standard output: ") + std::strerror(errno));
        }
        return kExitDone;
    }
    OutputFile file;
    // The commit comes last and only after a full write.
    if (!file.open(options.out) || !file.write(text.data(), text.size()) || !file.commit()) {
        // errno is kept before discard(), whose own calls may change it.
        const int error = errno;
        file.discard();
        return fail(kExitFailure,
                    "cannot write " + inQuotes(options.out) + ": " + std::strerror(error));
    }
    return kExitDone;
}

}  // namespace solving
