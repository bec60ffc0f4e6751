/*
 * Hands one job at a time to a fixed set of threads, using a generation number that tells a
 * sleeping thread a new job from the one it has already run.
 */
#include "solve/workers.h"

Workers::Workers(int count) {
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([this, i] { loop(i); });
    }
}

Workers::~Workers() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void Workers::run(const std::function<void(int)>& work, const std::function<void()>& tick,
                  std::chrono::milliseconds period) {
    std::unique_lock<std::mutex> lock(mutex);
    job = &work;
    running = count();
    ++generation;
    wake.notify_all();
    // False means nextTick came before the threads were done; tick then runs unlocked, so that
    // they can finish meanwhile.
    while (!done.wait_until(lock, nextTick, [this] { return running == 0; })) {
        nextTick = std::chrono::steady_clock::now() + period;
        lock.unlock();
        tick();
        lock.lock();
    }
    job = nullptr;
    lock.unlock();
    failure.rethrow();
}

void Workers::loop(int thread) {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [this, seen] { return stopping || generation != seen; });
        if (stopping) {
            return;
        }
        seen = generation;
        // The pointer stays good unlocked: run waits for running to reach 0 before its caller's
        // function can go.
        const std::function<void(int)>* work = job;
        lock.unlock();
        failure.run([work, thread] { (*work)(thread); });
        lock.lock();
        if (--running == 0) {
            done.notify_all();
        }
    }
}
