#include "lab/solve_job.h"

#include "common/cores.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>

struct SolveJob::Run {
    std::unique_ptr<SolveTask> task;
    std::thread thread;
    std::atomic<bool> stopped{false};
    std::atomic<bool> ended{false};
    std::atomic<int> frame{0};
    std::atomic<std::uint64_t> states{0};
    SolveEnd end;
};

SolveJob::SolveJob() = default;

SolveJob::~SolveJob() {
    stop();
}

bool SolveJob::start(std::unique_ptr<SolveTask> task, std::string&) {
    run = std::make_unique<Run>();
    run->task = std::move(task);
    Run& going = *run;
    going.thread = std::thread([&going] {
        try {
            // One core is left for the lab's own frames.
            going.end.result = runSolveTask(
                *going.task, std::max(1, availableCores() - 1),
                [&going](const SearchProgress& progress) {
                    going.frame = progress.frame;
                    going.states = progress.states;
                },
                &going.stopped);
        } catch (const std::bad_alloc&) {
            going.end.failure = "out of memory searching; nothing found";
        }
        going.ended = true;
    });
    return true;
}

void SolveJob::stop() {
    if (run) {
        run->stopped = true;
        run->thread.join();
        run.reset();
    }
}

bool SolveJob::busy() const {
    return run != nullptr;
}

int SolveJob::frame() const {
    return run ? run->frame.load() : 0;
}

std::uint64_t SolveJob::states() const {
    return run ? run->states.load() : 0;
}

bool SolveJob::collect(SolveEnd& end) {
    if (!run || !run->ended.load()) {
        return false;
    }
    run->thread.join();
    end = std::move(run->end);
    run.reset();
    return true;
}
