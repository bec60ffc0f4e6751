// The lab's search in the browser: handed to a Web Worker of the page's (web/lab-jobs.js),
// which runs it in a module of its own (web/lab_worker.cpp), so that the page's frames go
// on meanwhile. A stop ends the worker at once; the next search starts a fresh one.

#include "common/level_writer.h"
#include "lab/solve_job.h"
#include "lab_solve_start.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <vector>

// The level's map, written here for the page to read and hand on.
constexpr const char* kSolveFolder = "/solve";
constexpr const char* kSolveLevel = "/solve/level.tmj";
constexpr int kFailureBytes = 512;  // of a failure's message, with its NUL

// The page's search job (lab-jobs.js).
EM_JS(void, solverStart,
      (const char* levelPath, const void* start, int size, const char* goal, double from,
       int maxFrames),
      {
          Module.labSolver.start(UTF8ToString(levelPath), {
              start : HEAPU8.slice(start, start + size),
              goal : UTF8ToString(goal),
              from,
              maxFrames
          });
      });
EM_JS(void, solverStop, (), { Module.labSolver.stop(); });
EM_JS(int, solverFrame, (), { return Module.labSolver.progress.frame || 0; });
EM_JS(double, solverStates, (), { return Module.labSolver.progress.states || 0; });
// Whether the search has ended. If so its end is in `numbers` (the SearchEnd, the frames
// proven, whether the goal was found, the answer's frames) and `failure`, and the answer's keys
// are kept for solverAnswer.
EM_JS(int, solverEnded, (int* numbers, char* failure, int size), {
    const end = Module.labSolver.ended;
    if (!end) {
        return 0;
    }
    const keys = end.keys ? end.keys.length : 0;
    HEAP32.set([ end.end || 0, end.proven || 0, end.found ? 1 : 0, keys ], numbers >> 2);
    stringToUTF8(end.failure || "", failure, size);
    return 1;
});
EM_JS(void, solverAnswer, (unsigned char* keys), {
    if (Module.labSolver.ended.keys) {
        HEAPU8.set(Module.labSolver.ended.keys, keys);
    }
    Module.labSolver.collected();
});

struct SolveJob::Run {};

SolveJob::SolveJob() = default;

SolveJob::~SolveJob() {
    stop();
}

bool SolveJob::start(std::unique_ptr<SolveTask> task, std::string& error) {
    mkdir(kSolveFolder, 0777);
    if (!saveLevelFile(task->level, kSolveLevel, error)) {
        return false;
    }
    const SolveStart start{task->start, task->motion};
    solverStart(kSolveLevel, &start, sizeof start, task->goal.text.c_str(),
                static_cast<double>(task->from), task->maxFrames);
    run = std::make_unique<Run>();
    return true;
}

void SolveJob::stop() {
    if (run) {
        solverStop();
        run.reset();
    }
}

bool SolveJob::busy() const {
    return run != nullptr;
}

int SolveJob::frame() const {
    return run ? solverFrame() : 0;
}

std::uint64_t SolveJob::states() const {
    return run ? static_cast<std::uint64_t>(solverStates()) : 0;
}

bool SolveJob::collect(SolveEnd& end) {
    int numbers[4];
    char failure[kFailureBytes];
    if (!run || solverEnded(numbers, failure, kFailureBytes) == 0) {
        return false;
    }
    end = SolveEnd{};
    end.result.end = static_cast<SearchEnd>(numbers[0]);
    end.result.proven = numbers[1];
    end.failure = failure;
    GoalAnswer answer;
    answer.found = numbers[2] != 0;
    std::vector<unsigned char> keys(static_cast<std::size_t>(numbers[3]));
    solverAnswer(keys.data());
    answer.keys.assign(keys.begin(), keys.end());
    end.result.answers.push_back(std::move(answer));
    run.reset();
    return true;
}
