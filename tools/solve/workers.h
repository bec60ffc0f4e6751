#pragma once

#include "common/thread_failure.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run one job at a time, each with its thread's number, while
// the caller waits and can look up every so often (for progress).
class Workers {
  public:
    explicit Workers(int count);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int count() const { return static_cast<int>(threads.size()); }
    // Runs job(thread) on every thread and returns once all have returned. `tick` is called
    // on the caller's thread every `period` meanwhile, counted across runs, so that short runs
    // one after another still tick. What a job throws on a thread (running out of memory) is
    // thrown again here once every thread has returned.
    void run(const std::function<void(int)>& job, const std::function<void()>& tick,
             std::chrono::milliseconds period);

  private:
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void(int)>* job = nullptr;
    unsigned long generation = 0;
    int running = 0;
    bool stopping = false;
    std::chrono::steady_clock::time_point nextTick = std::chrono::steady_clock::now();
    ThreadFailure failure;

    void loop(int thread);
};
