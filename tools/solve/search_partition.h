#pragma once

#include "common/exact_state.h"
#include "solve/state_table.h"

#include <cstdint>
#include <vector>

class Workers;

// What the breadth-first search asks of a search spread over several processes, each owning
// the states whose hash falls to it (partitioned_search.h); a search without one is the whole
// search in one process. Every call but place() and keep() is collective: each process makes
// it at the same point of the same frame.
class SearchPartition {
  public:
    // How a round of a frame ends for every process.
    enum class RoundEnd { kGoOn, kFrameDone, kShortOfMemory, kStopped };

    virtual ~SearchPartition() = default;

    // Takes the start out of the frontier of every process but its owner's.
    virtual void begin(StateTable& table) = 0;
    // Parents a process plays at most between two exchanges, so that what is in flight stays
    // within its bound.
    virtual std::uint64_t roundParents() const = 0;
    // The place in the frontier of all processes of the local frontier's state at `place`.
    virtual std::uint64_t place(std::uint32_t local) const = 0;
    // Keeps a new state reached with `rank` (in the frontier of all processes): inserted here
    // when this process owns it, else sent to its owner at the round's end. Many threads at once.
    virtual void keep(int thread, const ExactState& state, std::uint64_t rank,
                      StateTable::Spare& spare) = 0;
    // Sends the round's states to their owners, inserts those received, and agrees on how the
    // round ends: this process has parents left (`more`, with `share` of its frontier played),
    // ran short of memory or was stopped.
    virtual RoundEnd endRound(bool more, double share, bool short_, bool stopped,
                              Workers& workers) = 0;
    // The lowest of every process's ranks, per goal.
    virtual void lowest(std::vector<std::uint64_t>& ranks) = 0;
    // The states from the start to the frontier state that `rank` (the lowest) was played
    // from, the start first; the search finds the inputs between them.
    virtual std::vector<ExactState> chain(std::uint64_t rank, unsigned inputCount) = 0;
    // Makes the new states of every process the next frontier, in the order of their ranks;
    // false for all when one process's memory would exceed its bound.
    virtual bool finishLevel(unsigned inputCount, Workers& workers) = 0;
    // Sums over the processes.
    virtual std::uint64_t frontierTotal() = 0;
    virtual std::uint64_t storedTotal() = 0;
    virtual bool any(bool value) = 0;
    // The figures of the last round's end, summed over the processes, for the progress line.
    virtual void progress(std::uint64_t& states, std::uint64_t& bytes, double& slowest) const = 0;
    virtual int processes() const = 0;
    virtual int shortProcess() const = 0;  // the process that ran short of memory, -1 for none
};
