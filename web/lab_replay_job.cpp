// A whole take's re-play in the browser: handed to a Web Worker of the page's (web/lab-jobs.js),
// which plays it in a module of its own (web/lab_worker.cpp), so that the page's frames go on
// meanwhile. A level that cannot be written as a map is played at once, on the caller.

#include "common/level_writer.h"
#include "lab/replay_job.h"
#include "lab/whole_run.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <new>
#include <utility>

// The level's map, written here for the page to read and hand on.
constexpr const char* kReplayFolder = "/replay";
constexpr const char* kReplayLevel = "/replay/level.tmj";

// The page's re-play job (lab-jobs.js).
EM_JS(void, replayerStart,
      (const char* levelPath, const void* keys, int frames, const void* motions, int motionBytes,
       const void* motionOf, int motionOfBytes),
      {
          Module.labReplayer.start(UTF8ToString(levelPath), {
              keys : HEAPU8.slice(keys, keys + frames),
              motions : HEAPU8.slice(motions, motions + motionBytes),
              motionOf : HEAPU8.slice(motionOf, motionOf + motionOfBytes)
          });
      });
EM_JS(void, replayerStop, (), { Module.labReplayer.stop(); });
EM_JS(double, replayerDone, (), { return Module.labReplayer.progress.done || 0; });
// The bytes of the states of the play ended, -1 while none has ended, -2 for one that failed.
EM_JS(double, replayerEnded, (), {
    const end = Module.labReplayer.ended;
    return !end ? -1 : end.failure ? -2 : end.states.length;
});
EM_JS(void, replayerStates, (void* states), {
    if (states) {
        HEAPU8.set(Module.labReplayer.ended.states, states);
    }
    Module.labReplayer.collected();
});

struct ReplayJob::Run {
    bool here = false;  // played on the caller: its states are these
    std::vector<FrameState> states;
    bool failed = false;
};

ReplayJob::ReplayJob() = default;

ReplayJob::~ReplayJob() {
    stop();
}

void ReplayJob::start(const Level& level, const TakeInput& input) {
    stop();
    taken = 0;
    run = std::make_unique<Run>();
    std::string error;
    mkdir(kReplayFolder, 0777);
    if (!saveLevelFile(level, kReplayLevel, error)) {
        run->here = true;
        playFrames(level, input, run->states, nullptr, nullptr);
        return;
    }
    replayerStart(
        kReplayLevel, input.keys.data(), static_cast<int>(input.keys.size()), input.motions.data(),
        static_cast<int>(input.motions.size() * sizeof(MotionParams)), input.motionOf.data(),
        static_cast<int>(input.motionOf.size() * sizeof(std::uint32_t)));
}

bool ReplayJob::running() const {
    return run != nullptr;
}

std::int64_t ReplayJob::done() const {
    return !run        ? taken
           : run->here ? static_cast<std::int64_t>(run->states.size()) - 1
                       : static_cast<std::int64_t>(replayerDone());
}

bool ReplayJob::ended(double) {
    return run && (run->here || replayerEnded() != -1);
}

void ReplayJob::take(std::vector<FrameState>& states, bool& outOfMemory) {
    if (!run->here) {
        const double bytes = replayerEnded();
        run->failed = bytes < 0;
        run->states.resize(run->failed ? 0 : static_cast<std::size_t>(bytes) / sizeof(FrameState));
        replayerStates(run->failed ? nullptr : run->states.data());
    }
    taken = run->states.empty() ? 0 : static_cast<std::int64_t>(run->states.size()) - 1;
    states = std::move(run->states);
    outOfMemory = run->failed;
    run.reset();
}

void ReplayJob::stop() {
    if (run) {
        if (!run->here) {
            replayerStop();
        }
        run.reset();
    }
}
