// The lab's jobs in a Web Worker (web/lab-worker.js): a search the lab's module handed over
// (web/lab_solve_job.cpp), made again and run by the same search as the desktop lab's, and a
// whole take's re-play (web/lab_replay_job.cpp), played as the desktop lab plays it; their
// progress and their end posted back to the page.

#include "common/failure.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "lab/recording_file.h"
#include "lab/solve_task.h"
#include "lab/whole_run.h"
#include "lab_solve_start.h"

#include <emscripten.h>

#include <chrono>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

EM_JS(void, postProgress, (int frame, double states), {
    postMessage({progress : {frame, states}});
});
EM_JS(void, postEnd,
      (int end, int proven, int found, const unsigned char* keys, int count, const char* failure), {
          postMessage({
              end : {
                  end,
                  proven,
                  found : found ? true : false,
                  keys : HEAPU8.slice(keys, keys + count),
                  failure : UTF8ToString(failure)
              }
          });
      });

namespace {

// How often a re-play's progress is posted: a frame of the page's or so.
constexpr std::chrono::milliseconds kProgressPeriod{16};
// Where a download's file is written before its bytes are posted.
constexpr const char* kSavedScript = "/saved.script";
constexpr const char* kSavedTrace = "/saved.csv";
// What a job that runs out of memory says.
const char* outOfMemoryText = "out of memory searching; nothing found";

void postFailure(const std::string& failure) {
    postEnd(0, 0, 0, nullptr, 0, failure.c_str());
}

// The browser build catches no exceptions: a job that runs out of memory says so, as the
// desktop lab's does, before the worker ends.
void outOfMemory() {
    postFailure(outOfMemoryText);
    std::abort();
}

// A take's keys a byte a frame, its parameter records as MotionParams' bytes and which one
// each frame plays as 32-bit numbers.
TakeInput handedInput(const std::uint8_t* keys, int frames, const void* motions, int motionBytes,
                      const void* motionOf, int motionOfBytes) {
    TakeInput input;
    input.keys.assign(keys, keys + frames);
    input.motions.resize(static_cast<std::size_t>(motionBytes) / sizeof(MotionParams));
    std::memcpy(input.motions.data(), motions, input.motions.size() * sizeof(MotionParams));
    input.motionOf.resize(static_cast<std::size_t>(motionOfBytes) / sizeof(std::uint32_t));
    std::memcpy(input.motionOf.data(), motionOf, input.motionOf.size() * sizeof(std::uint32_t));
    return input;
}

}  // namespace

int main() {
    std::set_new_handler(outOfMemory);
    return 0;
}

// Runs one search: the level's map at `levelPath`, `start` a SolveStart's bytes.
extern "C" EMSCRIPTEN_KEEPALIVE void solveRun(const char* levelPath, const void* start, int size,
                                              const char* goal, double from, int maxFrames) {
    outOfMemoryText = "out of memory searching; nothing found";
    Failure failure;
    std::optional<Level> level = readLevelFile(levelPath, failure);
    if (!level) {
        postFailure("the search cannot read its level: " + failure.message);
        return;
    }
    if (size != static_cast<int>(sizeof(SolveStart))) {
        postFailure("the search was handed a start of another lab");
        return;
    }
    SolveStart handed;
    std::memcpy(&handed, start, sizeof handed);
    SolveTask task{
        std::move(*level), handed.motion, handed.state, static_cast<std::int64_t>(from), {},
        maxFrames};
    std::string error;
    if (!parseGoal(goal, objectBoxes(task.level), task.goal, error)) {
        postFailure("the goal: " + error);
        return;
    }
    const SearchResult result = runSolveTask(
        task, 1,
        [](const SearchProgress& progress) {
            postProgress(progress.frame, static_cast<double>(progress.states));
        },
        nullptr);
    const GoalAnswer& answer = result.answers.front();
    const std::vector<unsigned char> keys(answer.keys.begin(), answer.keys.end());
    postEnd(static_cast<int>(result.end), result.proven, answer.found ? 1 : 0, keys.data(),
            static_cast<int>(keys.size()), "");
}

EM_JS(void, postDone, (double frames), { postMessage({progress : {done : frames}}); });
EM_JS(void, postStates, (const void* states, double bytes), {
    const copy = HEAPU8.slice(states, states + bytes);
    postMessage({end : {states : copy}}, [copy.buffer]);
});

// Plays a whole take: the level's map at `levelPath`, its frames as handedInput takes them.
extern "C" EMSCRIPTEN_KEEPALIVE void replayRun(const char* levelPath, const std::uint8_t* keys,
                                               int frames, const void* motions, int motionBytes,
                                               const void* motionOf, int motionOfBytes) {
    Failure failure;
    std::optional<Level> level = readLevelFile(levelPath, failure);
    if (!level) {
        postFailure("the re-play cannot read its level: " + failure.message);
        return;
    }
    TakeInput input = handedInput(keys, frames, motions, motionBytes, motionOf, motionOfBytes);
    std::vector<FrameState> states;
    auto posted = std::chrono::steady_clock::now();
    playFrames(*level, input, states, nullptr, [&posted](std::int64_t done) {
        const auto now = std::chrono::steady_clock::now();
        if (now - posted >= kProgressPeriod) {
            posted = now;
            postDone(static_cast<double>(done));
        }
    });
    postStates(states.data(), static_cast<double>(states.size() * sizeof(FrameState)));
}

EM_JS(void, postSaved, (const char* path), {
    const name = UTF8ToString(path);
    const bytes = FS.readFile(name);
    FS.unlink(name);
    postMessage({end : {bytes}}, [bytes.buffer]);
});

namespace {

// The take a save is handed: `about` its rerecords and level name on a line each, then a
// `mark FRAME NAME` or `check FRAME GOAL` line for each of its markers and checks.
Recording handedTake(const std::string& about, TakeInput&& input) {
    Recording take;
    take.keys = std::move(input.keys);
    take.motions = std::move(input.motions);
    take.motionOf = std::move(input.motionOf);
    std::size_t start = 0;
    for (int line = 0; start < about.size(); ++line) {
        std::size_t end = about.find('\n', start);
        end = end == std::string::npos ? about.size() : end;
        const std::string text = about.substr(start, end - start);
        start = end + 1;
        if (line == 0) {
            take.rerecords = std::stoll(text);
        } else if (line == 1) {
            take.level = text;
        } else {
            const std::size_t blank = text.find(' ');
            const std::size_t second = text.find(' ', blank + 1);
            const std::int64_t frame = std::stoll(text.substr(blank + 1, second - blank - 1));
            const std::string rest = second == std::string::npos ? "" : text.substr(second + 1);
            if (text.compare(0, blank, "mark") == 0) {
                take.markers.push_back({frame, rest});
            } else {
                take.checks.push_back({frame, Goal{{}, rest}});
            }
        }
    }
    return take;
}

}  // namespace

// Writes a take for a download, as the desktop lab saves it: its script, or, played on the
// level's map at `levelPath`, its trace. The file's bytes are posted back.
extern "C" EMSCRIPTEN_KEEPALIVE void saveRun(const char* levelPath, const std::uint8_t* keys,
                                             int frames, const void* motions, int motionBytes,
                                             const void* motionOf, int motionOfBytes,
                                             const char* aboutText, int aboutBytes, int trace) {
    const std::string about(aboutText, static_cast<std::size_t>(aboutBytes));
    outOfMemoryText = "out of memory writing the download; the take is kept in the lab";
    TakeInput input = handedInput(keys, frames, motions, motionBytes, motionOf, motionOfBytes);
    std::string error;
    if (trace != 0) {
        Failure failure;
        const std::optional<Level> level = readLevelFile(levelPath, failure);
        if (!level) {
            postFailure("the trace cannot read its level: " + failure.message);
            return;
        }
        std::vector<FrameState> states;
        playFrames(*level, input, states, nullptr, nullptr);
        Recording take = handedTake(about, std::move(input));
        take.states = std::move(states);
        if (saveTrace(take, kSavedTrace, error)) {
            postSaved(kSavedTrace);
            return;
        }
    } else if (saveScript(handedTake(about, std::move(input)), kSavedScript, error)) {
        postSaved(kSavedScript);
        return;
    }
    postFailure(error);
}
