#pragma once

#include "buffered_output.h"
#include "csv.h"

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

constexpr std::size_t kRowsPerBlock = 2048;  // rows handed to a formatting thread at once
constexpr int kBlocksPerFormatter = 2;       // blocks in flight per thread: the memory's bound
constexpr int kMaxFormatters = 8;
constexpr std::size_t kPrefetchRows = 16;  // more would wait on the frames, not the rows

// The CSV's rows of a run, in the order they are added, after what a buffered output holds.
// With formatting threads the caller only keeps each row's values; every kRowsPerBlock rows
// go to the threads as a block, which they format and write in the blocks' order (whichever
// finishes the block due writes it, and those after it that are ready), so that the frames go
// on meanwhile. The bytes are the same for any number of threads. The caller waits when every
// block is in flight, so memory stays bounded.
class RowWriter {
    // Rows and their text, each block on cache lines of its own: threads format them side by
    // side.
    struct alignas(64) Block {
        std::vector<FrameRow> rows;
        std::vector<char> text;
        std::size_t textSize = 0;
        bool formatted = false;
    };
    struct Shared;

  public:
    // Rows go to `out`, formatted by up to kMaxFormatters threads. With none (or when none can
    // be started) the caller formats every row itself, into `out`'s buffer.
    RowWriter(BufferedOutput& out, int formatters);
    // Stops the threads; rows not yet written are dropped.
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Adds a row; false once the output has failed (error() says why).
    bool add(const FrameRow& row) {
        if (!threaded) {
            return addNow(row);
        }
        staged.push_back(row);
        return staged.size() < kRowsPerBlock || handOver();
    }
    // Writes every row added so far, in order, and what the output holds; false on failure.
    bool flush();
    // The system's reason (errno) for the output's failure, 0 while it has not failed.
    int error() const;

  private:
    BufferedOutput& out;
    int formatters;
    // What the threads share, apart from the caller's own fields here, so that no cache line of
    // the caller's (the player beside this) is written by another thread.
    std::unique_ptr<Shared> shared;
    bool threaded;  // false: the caller formats every row
    // The rows since the last block was handed over. They are copied into the block only
    // then, in one go: a block's lines were last read on another core, and writing them row
    // by row between frames would wait for that core's cache at every line.
    std::vector<FrameRow> staged;
    std::vector<std::thread> threads;

    bool addNow(const FrameRow& row);
    // Hands the rows staged over to the threads in a free block.
    bool handOver();
};
