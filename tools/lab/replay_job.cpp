#include "lab/replay_job.h"

#include "lab/whole_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

struct ReplayJob::Run {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> done{0};
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false;  // under `lock`
    bool failed = false;
    std::vector<FrameState> states;
};

ReplayJob::ReplayJob() = default;

ReplayJob::~ReplayJob() {
    stop();
}

void ReplayJob::start(const Level& level, const TakeInput& input) {
    stop();
    taken = 0;
    run = std::make_unique<Run>();
    Run& going = *run;
    going.thread = std::thread([&going, &level, &input] {
        try {
            playFrames(level, input, going.states, &going.stop,
                       [&going](std::int64_t frames) { going.done = frames; });
        } catch (const std::bad_alloc&) {
            going.states = {};
            going.failed = true;
        }
        const std::lock_guard<std::mutex> hold(going.lock);
        going.ended = true;
        going.endedSignal.notify_all();
    });
}

bool ReplayJob::running() const {
    return run != nullptr;
}

std::int64_t ReplayJob::done() const {
    return run ? run->done.load() : taken;
}

bool ReplayJob::ended(double seconds) {
    if (!run) {
        return false;
    }
    std::unique_lock<std::mutex> hold(run->lock);
    return run->endedSignal.wait_for(hold, std::chrono::duration<double>(seconds),
                                     [this] { return run->ended; });
}

void ReplayJob::take(std::vector<FrameState>& states, bool& outOfMemory) {
    run->thread.join();
    states = std::move(run->states);
    outOfMemory = run->failed;
    taken = run->done;
    run.reset();
}

void ReplayJob::stop() {
    if (run) {
        run->stop = true;
        run->thread.join();
        run.reset();
    }
}
