#pragma once

#include "common/thread_failure.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// Runs work(thread, begin, end) over [0, count) in blocks of `block`, on `threads` threads,
// each block on whichever thread takes it next. What a block does must not depend on which
// thread runs it; each thread's results go to its own slot, indexed by `thread`. Once `stop`
// (when given) is set, no block is started.
// What a block throws (running out of memory) is thrown again here, once every thread has
// stopped; the others start no block after it.
template <typename Work>
void inParallel(int threads, std::int64_t count, std::int64_t block, Work work,
                const std::atomic<bool>* stop = nullptr) {
    std::atomic<std::int64_t> next{0};
    ThreadFailure failure;
    const auto worker = [&](int thread) {
        failure.run([&] {
            while ((stop == nullptr || !*stop) && !failure.failed()) {
                const std::int64_t begin = next.fetch_add(block);
                if (begin >= count) {
                    return;
                }
                work(thread, begin, std::min(begin + block, count));
            }
        });
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(worker, t);
    }
    worker(0);
    for (std::thread& thread : pool) {
        thread.join();
    }
    failure.rethrow();
}
