#include "common/row_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// How long a formatting thread with nothing to do looks for the next block before it sleeps:
// longer than a block's rows take to come while a thread formats faster than the frames run,
// so that one thread keeps up without a wake-up for every block.
constexpr std::chrono::microseconds kSpinTime{200};
constexpr int kSpinsPerClockRead = 64;

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A block's rows, then, on lines of their own, what the threads write of it.
struct RowBlock {
    FrameRow rows[kRowsPerBlock + kPrefetchRows];
    alignas(64) std::atomic<bool> formatted{false};
    std::size_t count = 0;     // rows put into it
    std::size_t textSize = 0;  // bytes of text formatted
    std::vector<char> text = std::vector<char>(kRowsPerBlock * kCsvRowCapacity);
};

}  // namespace

// The blocks are numbered from 0 as they are begun; block n sits at n modulo the ring's size,
// free again once the blocks up to it are written.
struct RowWriter::Ring {
    int fd;
    std::int64_t size;
    std::unique_ptr<RowBlock[]> blocks;
    alignas(64) std::atomic<std::int64_t> published{0};  // blocks handed over: the caller's
    alignas(64) std::atomic<std::int64_t> claimed{0};    // blocks taken by a thread
    alignas(64) std::atomic<std::int64_t> written{0};    // blocks written, in order
    std::atomic<bool> callerWaiting{false};              // for a block to be written
    std::atomic<int> error{0};                           // errno of the first failed write
    alignas(64) std::atomic<bool> writing{false};        // a thread is writing blocks out
    alignas(64) std::atomic<int> spinning{0};            // threads looking for a block
    std::atomic<int> sleeping{0};                        // threads waiting on `work`
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable work;  // for the threads: a block to format, or the end
    std::condition_variable done;  // for the caller: a block written

    Ring(int fd, std::int64_t size) : fd(fd), size(size), blocks(new RowBlock[size]()) {}

    RowBlock& at(std::int64_t number) { return blocks[static_cast<std::size_t>(number % size)]; }
    bool available() const { return claimed.load() < published.load(); }

    // A thread's life: formats the blocks handed over, then writes the ones due.
    void format() {
        for (;;) {
            const std::int64_t number = claim();
            if (number < 0) {
                return;
            }
            formatAndWrite(number);
        }
    }

    // Formats block `number`, then writes the blocks due.
    void formatAndWrite(std::int64_t number) {
        RowBlock& block = at(number);
        std::size_t size = 0;
        for (std::size_t i = 0; i < block.count; ++i) {
            size += formatRow(block.rows[i], block.text.data() + size);
        }
        block.textSize = size;
        block.formatted.store(true);
        writeDue();
    }

    // The number of the next block handed over and not yet taken, taken now; -1 if none is.
    std::int64_t take() {
        std::int64_t number = claimed.load();
        while (number < published.load()) {
            if (claimed.compare_exchange_weak(number, number + 1)) {
                return number;
            }
        }
        return -1;
    }

    // The number of the next block handed over and not yet taken, once there is one; -1 at
    // the end, when every block has been taken.
    std::int64_t claim() {
        for (;;) {
            const std::int64_t number = take();
            if (number >= 0) {
                return number;
            }
            if (!lookFor()) {
                std::unique_lock<std::mutex> held(lock);
                sleeping.fetch_add(1);
                work.wait(held, [this] { return available() || stopping.load(); });
                sleeping.fetch_sub(1);
                if (!available()) {
                    return -1;
                }
            }
        }
    }

    // Spins for a while; whether a block has come. The caller wakes no thread while one spins.
    bool lookFor() {
        spinning.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int turn = 1; !available() && !stopping.load(std::memory_order_relaxed); ++turn) {
            pause();
            if (turn % kSpinsPerClockRead == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    break;
                }
                // On a busy machine the core goes to whoever else is waiting for it.
                std::this_thread::yield();
            }
        }
        spinning.fetch_sub(1);
        return available();
    }

    // After a block is handed over: wakes a sleeping thread when none is looking for it.
    void handedOver() {
        if (spinning.load() == 0 && sleeping.load() > 0) {
            { const std::lock_guard<std::mutex> held(lock); }
            work.notify_one();
        }
    }

    // Writes out the blocks due, in order, unless another thread is already doing it: that one
    // comes to them in turn.
    void writeDue() {
        for (;;) {
            if (writing.exchange(true)) {
                return;
            }
            for (;;) {
                const std::int64_t number = written.load(std::memory_order_relaxed);
                RowBlock& block = at(number);
                if (number == published.load() || !block.formatted.load()) {
                    break;
                }
                if (error.load(std::memory_order_relaxed) == 0 &&
                    !writeAll(fd, block.text.data(), block.textSize)) {
                    error.store(errno);
                }
                block.formatted.store(false, std::memory_order_relaxed);
                written.store(number + 1);
                if (callerWaiting.load()) {
                    { const std::lock_guard<std::mutex> held(lock); }
                    done.notify_all();
                }
            }
            writing.store(false);
            // A block formatted while this thread held the writing looks for it here.
            const std::int64_t number = written.load();
            if (number == published.load() || !at(number).formatted.load()) {
                return;
            }
        }
    }

    // Waits until the blocks before `count` are written.
    void waitWritten(std::int64_t count) {
        if (written.load() >= count) {
            return;
        }
        std::unique_lock<std::mutex> held(lock);
        callerWaiting.store(true);
        done.wait(held, [this, count] { return written.load() >= count; });
        callerWaiting.store(false);
    }
};

RowWriter::RowWriter(BufferedOutput& out, int formatters)
    : out(out), formatters(std::clamp(formatters, 0, kMaxFormatters)) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads, where starting one would abort.
    this->formatters = 0;
#endif
    if (this->formatters > 0) {
        // Each thread has one block to format and one waiting.
        ring = std::make_unique<Ring>(out.descriptor(), this->formatters * kBlocksPerFormatter);
    }
}

RowWriter::~RowWriter() {
    if (threads.empty()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> held(ring->lock);
        ring->stopping.store(true);
    }
    ring->work.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

bool RowWriter::addNow(const FrameRow& row) {
    char* at = out.room(kCsvRowCapacity);
    if (at == nullptr) {
        return false;
    }
    out.advance(formatRow(row, at));
    return true;
}

bool RowWriter::addAtEnd(const FrameRow& row) {
    if (formatters == 0) {
        return addNow(row);
    }
    if (!handOver() || !startBlock()) {
        return false;
    }
    if (formatters == 0) {
        return addNow(row);
    }
    *next++ = row;
    return true;
}

bool RowWriter::handOver() {
    if (begin == nullptr) {
        return true;
    }
    RowBlock& block = ring->at(started - 1);
    block.count = static_cast<std::size_t>(next - begin);
    begin = next = end = nullptr;
    if (threads.empty()) {
        // What the output holds (the header) goes first: the threads write past it.
        if (!out.flush()) {
            return false;
        }
    }
    if (threads.size() < static_cast<std::size_t>(formatters) && ring->spinning.load() == 0 &&
        ring->sleeping.load() == 0) {
        // Started as they are needed: a short run, or one whose threads keep up, starts fewer.
        try {
            Ring* state = ring.get();
            threads.emplace_back([state] { state->format(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for (a process limit): those there are do the work.
            formatters = static_cast<int>(threads.size());
        }
    }
    if (threads.empty()) {
        // No thread at all: the caller formats every row from now on.
        for (std::size_t i = 0; i < block.count; ++i) {
            if (!addNow(block.rows[i])) {
                return false;
            }
        }
        return true;
    }
    ring->published.store(started);
    ring->handedOver();
    return true;
}

bool RowWriter::startBlock() {
    if (formatters == 0) {
        return true;
    }
    // Block `started` takes the place of the block `size` before it, once that is written.
    const std::int64_t due = started - ring->size + 1;
    while (ring->written.load() < due) {
        // Every block is in flight. Rather than wait for threads that a busy machine runs
        // late, the caller formats one that none has taken yet, or waits if there is none.
        const std::int64_t number = ring->take();
        if (number >= 0) {
            ring->formatAndWrite(number);
        } else {
            ring->waitWritten(due);
        }
    }
    if (ring->error.load() != 0) {
        return false;
    }
    begin = next = ring->at(started).rows;
    end = begin + kRowsPerBlock;
    ++started;
    return true;
}

bool RowWriter::flush() {
    if (formatters > 0 && !handOver()) {
        return false;
    }
    if (!threads.empty()) {
        ring->waitWritten(started);
        if (ring->error.load() != 0) {
            return false;
        }
    }
    return out.flush();
}

int RowWriter::error() const {
    if (ring != nullptr && ring->error.load() != 0) {
        return ring->error.load();
    }
    return out.error();
}
