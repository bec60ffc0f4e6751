#pragma once

#include "common/buffered_output.h"
#include "common/csv.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

constexpr std::size_t kRowsPerBlock = 2048;  // rows handed to a formatting thread at once
constexpr int kBlocksPerFormatter = 2;       // blocks in flight per thread: the memory's bound
constexpr int kMaxFormatters = 8;
// Rows ahead of the one being put whose line is fetched for writing: a block's lines were
// last read on the core that formatted it, and a frame would otherwise wait for each of them.
constexpr std::size_t kPrefetchRows = 32;

inline void prefetchForWrite(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    // __builtin_prefetch asks for a line to read unless the target is told of PREFETCHW,
    // which older processors run as a no-op.
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}

// The CSV's rows of a run, in the order they are added, after what a buffered output holds.
// With formatting threads the caller puts each row's values straight into a block of a fixed
// ring; every kRowsPerBlock rows the block goes to the threads, which format the blocks and
// write them in their order (whichever finishes the block due writes it, and those after it
// that are ready), so that the frames go on meanwhile. The bytes are the same for any number
// of threads. When every block of the ring is in flight the caller formats one itself, or
// waits, so memory stays bounded.
class RowWriter {
  public:
    struct Ring;

    // Rows go to `out`, formatted by up to kMaxFormatters threads. With none (or when none can
    // be started) the caller formats every row itself, into `out`'s buffer.
    RowWriter(BufferedOutput& out, int formatters);
    // Stops the threads once they have written the blocks handed over; the rows of the block
    // being filled are dropped.
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Adds a row; false once the output has failed (error() says why).
    bool add(const FrameRow& row) {
        return put([&row] { return row; });
    }
    // Adds the row `make` returns, made in its place: a frame's only cost here is its values'
    // stores, everything else waits for the end of a block.
    template <typename Make>
    bool put(Make make) {
        if (next == end) {
            return addAtEnd(make());
        }
        prefetchForWrite(next + kPrefetchRows);
        new (next) FrameRow(make());
        ++next;
        return true;
    }
    // Writes every row added so far, in order, and what the output holds; false on failure.
    bool flush();
    // The system's reason (errno) for the output's failure, 0 while it has not failed.
    int error() const;

  private:
    // The block being filled: rows go from `next` up to `end`. Both null while none is (before
    // the first row and after a flush) and while the caller formats the rows itself.
    FrameRow* next = nullptr;
    FrameRow* end = nullptr;
    BufferedOutput& out;
    int formatters;
    // The ring and what the threads share, each counter on a cache line of its own, apart
    // from the caller's fields here, which no other thread writes.
    std::unique_ptr<Ring> ring;
    FrameRow* begin = nullptr;  // the first row of the block being filled, null when none is
    std::int64_t started = 0;   // blocks begun
    std::vector<std::thread> threads;

    bool addNow(const FrameRow& row);
    // The block is full, or there is none: hands it over and starts the next.
    bool addAtEnd(const FrameRow& row);
    // Hands the block being filled over to the threads, with the rows put into it.
    bool handOver();
    // Starts the next block, waiting while the whole ring is in flight.
    bool startBlock();
};
