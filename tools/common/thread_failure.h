#pragma once

#include <atomic>
#include <exception>
#include <mutex>

// What the threads of one job threw, kept for the thread that waits for them to throw again
// once they have all returned: so that running out of memory on any thread ends the tool as it
// does on the main thread (runTool: one line, status 1), where an exception left in a thread
// would abort the process.
class ThreadFailure {
  public:
    // Runs body(), keeping the first exception that any thread's body throws.
    template <typename Body>
    void run(Body&& body) noexcept {
        try {
            body();
        } catch (...) {
            const std::lock_guard<std::mutex> held(lock);
            if (!first) {
                first = std::current_exception();
            }
            failed_.store(true);
        }
    }

    // Whether a body has thrown: the other threads need start no more work.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // Throws again what a body threw, if one did, and forgets it.
    void rethrow() {
        std::exception_ptr thrown;
        {
            const std::lock_guard<std::mutex> held(lock);
            thrown = first;
            first = nullptr;
            failed_.store(false);
        }
        if (thrown) {
            std::rethrow_exception(thrown);
        }
    }

  private:
    std::mutex lock;
    std::exception_ptr first;
    std::atomic<bool> failed_{false};
};
