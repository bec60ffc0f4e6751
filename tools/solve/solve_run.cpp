// The solver tool's run: the level, the goals and the start read, the output checked, and
// the search from the start with its progress.
#include "solve/solve_detail.h"

#include "common/cores.h"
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
#include "solve/search_partition.h"
#include "solve/solve_goals.h"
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

#if PLATFORM_MPI
#include "solve/partitioned_search.h"
#endif

namespace solving {

namespace {

// A file that cannot be read is bad input here, since 1 says no input reaches the goal; a stop
// that came while it was waited for is a stop.
int failToRead(const Failure& failure) {
    return fail(failure.status == kExitInterrupted ? kExitInterrupted : kExitBadInput,
                failure.message);
}

}  // namespace

// True in just one process of a run, the one of rank 0, or in the only one when there is no MPI.
// Progress, scripts and pictures depend on it.
bool Solve::speaks() const {
#if PLATFORM_MPI
    return mpi == nullptr || mpi->rank() == 0;
#else
    return true;
#endif
}

int Solve::processes() const {
#if PLATFORM_MPI
    return mpi != nullptr ? mpi->size() : 1;
#else
    return 1;
#endif
}

int Solve::run() {
    return runHeadless(core, [this] { return solve(); });
}

// The first step to fail gives the status and the later ones are skipped. All of it comes before
// the search, so that bad input costs no search time.
int Solve::readInputs() {
    if (!options.level.empty()) {
        Failure failure;
        fileLevel = readLevelFile(options.level, failure);
        if (!fileLevel) {
            return failToRead(failure);
        }
    }
    // Refers to the member or to the core's own level, never to a local copy, so solve() can take
    // the same level again after this returns.
    const Level& level = fileLevel ? *fileLevel : core.levelOne();
    int status = readGoals(level);
    if (status == 0) {
        status = readStart(level);
    }
    if (status == 0) {
        status = checkOutput();
    }
    return status;
}

// Reads the inputs, settles the status among the processes, answers at once if the goal already
// holds, and otherwise searches and reports. searchFrom needs the prototype, start and goals that
// readInputs leaves behind, and `threads` as set here.
int Solve::solve() {
    int status = readInputs();
#if PLATFORM_MPI
    // A process that cannot start (its machine lacks the level) would leave the others waiting.
    if (mpi != nullptr) {
        status = mpi->agreed(status);
    }
#endif
    if (status != 0) {
        return status;
    }
    const Level& level = fileLevel ? *fileLevel : core.levelOne();
    threads = threadsToUse(options.threads);
    // Progress rewrites one line with terminal control codes, which would only clutter a file or a
    // pipe.
    showsProgress = speaks() && isatty(STDERR_FILENO) == 1;
#if PLATFORM_MPI
    // Under a launcher this process's standard error need not be a terminal itself, so a launcher
    // that is on one counts too.
    showsProgress = showsProgress || (speaks() && mpi != nullptr && MpiRun::launcherOnTerminal());
#endif
    // startRow is set only when a --from script played at least one frame. The answer then has no
    // keys, and the script written is the earlier one followed by the check. With --each the first
    // goal alone would not settle the run, so the search goes on.
    if (!options.each && startRow && goalHolds(goals[0], *startRow)) {
        std::fprintf(stderr, "optimal: 0 frames — the goal holds where the script ends\n");
        return writeScript(std::vector<unsigned>{}, 0);
    }
    const SearchResult result = searchFrom(level);
    return options.each ? reportEach(level, result) : reportGoal(result);
}

// A single goal is handled as a list of one, so the search and the progress need no separate path
// for it. With --each there is one text per object box.
int Solve::readGoals(const Level& level) {
    const std::vector<SDL_Rect> boxes = objectBoxes(level);
    const std::vector<std::string> texts =
        options.each ? eachObjectGoals(boxes.size()) : std::vector<std::string>{options.goal};
    std::string error;
    if (!readSolverGoals(texts, boxes, goals, error)) {
        return fail(kExitBadInput, error);
    }
    return 0;
}

// Leaves the prototype, which carries the motion settings, and the exact state to search from.
// With --from it also keeps that script's lines, marks and checks, which lineText needs to write
// them out again.
int Solve::readStart(const Level& level) {
    prototype.emplace(sheetlessPlayer(core));
    // Applied before any script is played, so that its frames already run under these settings.
    for (const KeyRun& set : options.sets) {
        applySet(set, prototype->motion);
    }
    if (options.from.empty()) {
        start = snapshot(*prototype, level.spawn());
        return 0;
    }
    Failure failure;
    if (!readScriptFile(options.from, "script", fromRuns, failure, &fromMarks, &fromChecks)) {
        return failToRead(failure);
    }
    ScriptError bad{};
    // Checks are tied to this level's object boxes before the first frame, so one that does not
    // fit is reported by its line without playing anything.
    if (!bindChecks(fromChecks, objectBoxes(level), bad)) {
        return fail(kExitBadInput, scriptLineMessage(echoed(options.from), bad.line, bad.message));
    }
    // The script plays on a copy; the prototype takes back only the motion settings, while
    // position and speed go into `start`.
    Player player = *prototype;
    LevelFrames frames(core, level, player);
    ScriptPlayer script(fromRuns, &fromChecks);
    bool quit = false;
    while (script.playNext(frames, quit)) {
        if (quit) {
            return fail(kExitInterrupted,
                        "interrupted while playing " + inQuotes(options.from, kFieldEchoLimit));
        }
    }
    // The search starts where the whole script ends, and the script written replays it whole:
    // a check that stops it is bad input, as the replay tool says it.
    if (const CheckFailure* failed = script.failure()) {
        return fail(kExitBadInput,
                    scriptLineMessage(echoed(options.from), failed->line, failed->message));
    }
    // The search has to move under the settings in force when the script ends, not those it began
    // with.
    prototype->motion = player.motion;
    start = snapshot(player, level.spawn());
    startFrame = frames.frame;
    // If no frame was played there is no row to test, and solve() goes straight to the search.
    if (startFrame > 0) {
        startRow = frameRow(frames.frame, frames.held, player, frames.camera);
    }
    return 0;
}

// What a script line says, as a line of the script written out.
std::string Solve::lineText(const KeyRun& run) const {
    // An index into the marks or checks kept from the --from script; the other kinds of line do
    // not use it.
    const std::size_t index = static_cast<std::size_t>(run.value);
    switch (run.kind) {
        // The setting is applied to a scratch set of parameters and printed from there, so the
        // text shows the value as the parameter holds it.
        case LineKind::kSet: {
            MotionParams params;
            applySet(run, params);
            return std::string("set ") + run.param()->name + " " +
                   motionParamText(params, *run.param());
        }
        case LineKind::kMark:
            return "mark " + fromMarks[index];
        case LineKind::kCheck:
            return "check " + fromChecks[index].goal.text;
        default:
            return std::to_string(run.count) + " " + keyNames(run.keys);
    }
}

// Matters only when both files are named. It must run before the search, because foundQuick can
// replace the output file while the search is still going.
int Solve::checkOutput() {
    if (options.out.empty() || options.from.empty()) {
        return 0;
    }
    FileIdentity out;
    FileIdentity from;
    // The files themselves are compared, not the text of their paths. If either cannot be
    // identified, the run goes on.
    if (identifyPath(options.out, out) && identifyPath(options.from, from) && sameFile(out, from)) {
        return fail(kExitBadInput, "the script " + inQuotes(options.out) +
                                       " would be written over the script it starts from");
    }
    return 0;
}

// Each call draws over the same line: the carriage return goes back to its start, and the closing
// code clears what a longer line left behind.
void Solve::progress(const SearchProgress& at) {
    if (!showsProgress) {
        return;
    }
    std::string found;
    // With one goal the length of its quick path is shown; with several, how many have a path so
    // far, as in "found 3 of 7".
    if (goals.size() == 1) {
        found = quick[0].found ? "found " + std::to_string(quick[0].keys.size()) + " — " : "";
    } else {
        const auto count = std::count_if(quick.begin(), quick.end(),
                                         [](const GoalAnswer& answer) { return answer.found; });
        found = "found " + std::to_string(count) + " of " + std::to_string(goals.size()) + " — ";
    }
    // The first report may come at zero seconds, which must not be divided by.
    const double rate = at.seconds > 0 ? static_cast<double>(at.states) / at.seconds : 0;
    char share[80] = "";
    if (at.processes > 1) {
        // `slowest` is a fraction, so 0.5 prints as 50%.
        std::snprintf(share, sizeof share, " over %d processes, the slowest %.0f%% through",
                      at.processes, 100 * at.slowest);
    }
    std::fprintf(stderr, "\r%snone shorter than %d proven — %s states, %s states/s, %s%s\x1b[K",
                 found.c_str(), at.frame, grouped(at.states).c_str(),
                 grouped(static_cast<std::uint64_t>(rate)).c_str(), gibibytes(at.bytes).c_str(),
                 share);
}

void Solve::quickProgress(const BeamProgress& at) {
    if (!showsProgress) {
        return;
    }
    // A best of 0 stands for no path yet.
    const std::string found =
        at.best != 0 ? ", found " + std::to_string(at.best) : std::string(", none found yet");
    // Goals count from zero inside and from one in messages, as in the table. The temporary string
    // lives until the call ends, so its c_str() may be passed here.
    std::fprintf(stderr, "\rquick search%s: %s states a frame, frame %d%s\x1b[K",
                 goals.size() == 1 ? "" : (" for object " + std::to_string(at.goal + 1)).c_str(),
                 grouped(at.width).c_str(), at.frame, found.c_str());
}

// Called for each path the quick search finds. The newest answer replaces the one before, and
// progress, limitReached, best and the reports read it from `quick`.
void Solve::foundQuick(std::size_t goal, const GoalAnswer& answer) {
    quick[goal] = answer;
    const int frames = static_cast<int>(answer.keys.size());
    // Clears the progress line first, so that the message does not land on top of its remains.
    if (showsProgress) {
        std::fputs("\r\x1b[K", stderr);
    }
    if (options.each) {
        std::fprintf(stderr, "found: object %zu in %s\n", goal + 1, framesText(frames).c_str());
        return;
    }
    std::fprintf(stderr, "found: %s\n", framesText(frames).c_str());
    // A file gets the script at once, replaced whole by a shorter one; standard output gets
    // one script, at the end.
    if (!options.out.empty()) {
        // The 1 marks the path as found but not proven the fewest; when reportGoal writes the
        // script again, its header says what the search has proven since.
        writeScript(answer.keys, frames, 1);
    }
}

// The proven answer wins. The quick one may itself be empty, so callers still have to test
// `found`. The reference points into `result` or `quick` and lasts no longer than they do.
const GoalAnswer& Solve::best(const SearchResult& result, std::size_t goal) const {
    return result.answers[goal].found ? result.answers[goal] : quick[goal];
}

void Solve::sayPositionBound(const PositionBound& position, int frames) {
    // When the check fails, the bound's numbers mean nothing, so only the reason is printed.
    if (!position.holds) {
        std::fprintf(stderr, "position bound: none, the check fails on this level: %s\n",
                     position.failure.c_str());
        return;
    }
    std::fprintf(stderr,
                 "position bound: posX moves at most %d pixels a frame (%d before the "
                 "power-up), posY %d up and %d down, proven on this level within %s\n",
                 position.across, position.slowAcross, position.up, position.down,
                 framesText(frames).c_str());
}

// The setup borrows the core, the level and the prototype by pointer, so all three must stay in
// place until solveGoals returns.
SearchResult Solve::searchFrom(const Level& level) {
    SearchSetup setup;
    setup.core = &core;
    setup.level = &level;
    setup.prototype = &*prototype;
    setup.start = start;
    setup.startFrame = startFrame;
    setup.goals = goals;
    // Zero means that no frame limit was given.
    setup.maxFrames =
        options.maxFrames != 0 ? static_cast<int>(options.maxFrames) : kDefaultMaxFrames;
    setup.maxBytes = defaultMaxMemory();
    if (!options.maxMemory.empty()) {
        parseByteSize(options.maxMemory, setup.maxBytes);
    }
    // Kept for limitReached, which names the limit after the setup is gone.
    maxBytes = setup.maxBytes;
    setup.threads = threads;
    // The searches' threads read the signals' flag itself, so that a stop is heard within the
    // frame being played, not at the next tick of progress.
    setup.stop = &stopSignalFlag();
    // Sized before the search starts, since foundQuick and the progress hooks index it by goal.
    quick.assign(goals.size(), GoalAnswer{});
    SolveHooks hooks;
    hooks.found = [this](std::size_t goal, const GoalAnswer& answer) { foundQuick(goal, answer); };
    hooks.quickProgress = [this](const BeamProgress& at) { quickProgress(at); };
#if PLATFORM_MPI
    // Declared outside the hook because the setup holds only a raw pointer to it: it has to
    // outlive the hook and last through the search.
    std::unique_ptr<SearchPartition> partition;
    hooks.beforeProof = [&](SearchSetup& proof) {
        if (mpi != nullptr) {
            // The processes must share the first one's goal frames before the proof is divided
            // among them.
            mpi->fromFirst(proof.goalFrames);
            partition = partitionSearch(*mpi, proof.maxBytes, threads);
            proof.partition = partition.get();
        }
    };
#endif
    hooks.positionBound = [this](const PositionBound& bound, int frames) {
        sayPositionBound(bound, frames);
    };
    hooks.progress = [this](const SearchProgress& at) { progress(at); };
    // Over several processes the first runs the quick search and tells the others its frames.
    GoalsSolved solved = solveGoals(setup, hooks, speaks());
    const SearchResult result = std::move(solved.result);
    // Clears the last progress line so that the report starts on an empty one.
    if (showsProgress) {
        std::fputs("\r\x1b[K", stderr);
    }
    return result;
}

}  // namespace solving
