#include "row_writer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

struct alignas(64) RowWriter::Shared {
    int fd;
    std::vector<std::unique_ptr<Block>> blocks;
    std::mutex lock;
    std::condition_variable work;  // for the threads: a block to format, or the end
    std::condition_variable done;  // for the caller: a free block, or every block written
    std::deque<Block*> waiting;    // handed over, not yet taken by a thread
    std::deque<Block*> inOrder;    // handed over, not yet written, in their order
    std::vector<Block*> spare;
    bool writing = false;  // a thread is writing blocks out
    bool stopping = false;
    int error = 0;  // errno of the first failed write

    explicit Shared(int fd) : fd(fd) {}

    // A thread's life: formats the blocks handed over, then writes the ones due.
    void format() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            work.wait(held, [this] { return stopping || !waiting.empty(); });
            if (waiting.empty()) {
                return;
            }
            Block* block = waiting.front();
            waiting.pop_front();
            held.unlock();
            std::size_t size = 0;
            for (const FrameRow& row : block->rows) {
                size += formatRow(row, block->text.data() + size);
            }
            block->textSize = size;
            held.lock();
            block->formatted = true;
            writeDue(held);
        }
    }

    // Writes out the blocks due, in order, unless another thread is already doing it: that one
    // comes to them in turn.
    void writeDue(std::unique_lock<std::mutex>& held) {
        if (writing) {
            return;
        }
        writing = true;
        while (!inOrder.empty() && inOrder.front()->formatted) {
            Block* block = inOrder.front();
            inOrder.pop_front();
            const bool write = error == 0;
            held.unlock();
            const bool written = !write || writeAll(fd, block->text.data(), block->textSize);
            const int reason = errno;
            held.lock();
            if (!written) {
                error = reason;
            }
            block->rows.clear();
            block->formatted = false;
            spare.push_back(block);
            done.notify_all();
        }
        writing = false;
        done.notify_all();
    }
};

RowWriter::RowWriter(BufferedOutput& out, int formatters)
    : out(out), formatters(std::clamp(formatters, 0, kMaxFormatters)), threaded(false) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads, where starting one would abort.
    this->formatters = 0;
#endif
    if (this->formatters == 0) {
        return;
    }
    threaded = true;
    staged.reserve(kRowsPerBlock);
    shared = std::make_unique<Shared>(out.descriptor());
    // Each thread has one block to format and one waiting.
    const int count = this->formatters * kBlocksPerFormatter;
    for (int i = 0; i < count; ++i) {
        auto block = std::make_unique<Block>();
        block->rows.reserve(kRowsPerBlock);
        block->text.resize(kRowsPerBlock * kCsvRowCapacity);
        shared->spare.push_back(block.get());
        shared->blocks.push_back(std::move(block));
    }
}

RowWriter::~RowWriter() {
    if (shared == nullptr) {
        return;
    }
    {
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->stopping = true;
    }
    shared->work.notify_all();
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

bool RowWriter::handOver() {
    if (threads.empty()) {
        // What the output holds (the header) goes first: the threads write past it.
        if (!out.flush()) {
            return false;
        }
    }
    if (threads.size() < static_cast<std::size_t>(formatters)) {
        // Started as the blocks come: a short run starts one.
        try {
            Shared* state = shared.get();
            threads.emplace_back([state] { state->format(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for (a process limit): those there are do the work.
            formatters = static_cast<int>(threads.size());
        }
    }
    if (threads.empty()) {
        // No thread at all: the caller formats every row from now on.
        threaded = false;
        bool written = true;
        for (const FrameRow& row : staged) {
            written = written && addNow(row);
        }
        staged.clear();
        return written;
    }
    Block* block = nullptr;
    {
        std::unique_lock<std::mutex> held(shared->lock);
        shared->done.wait(held, [this] { return !shared->spare.empty(); });
        block = shared->spare.back();
        shared->spare.pop_back();
        if (shared->error != 0) {
            shared->spare.push_back(block);
            return false;
        }
    }
    block->rows.assign(staged.begin(), staged.end());
    staged.clear();
    {
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->waiting.push_back(block);
        shared->inOrder.push_back(block);
    }
    shared->work.notify_one();
    return true;
}

bool RowWriter::flush() {
    if (threaded && !staged.empty() && !handOver()) {
        return false;
    }
    if (!threads.empty()) {
        std::unique_lock<std::mutex> held(shared->lock);
        shared->done.wait(held, [this] { return shared->inOrder.empty() && !shared->writing; });
        if (shared->error != 0) {
            return false;
        }
    }
    return out.flush();
}

int RowWriter::error() const {
    if (!threads.empty()) {
        const std::lock_guard<std::mutex> held(shared->lock);
        if (shared->error != 0) {
            return shared->error;
        }
    }
    return out.error();
}
