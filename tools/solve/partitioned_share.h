// The share of a search that one process of an MPI run holds, shared by its files: the rounds'
// exchange (partitioned_search.cpp) and the frontier's order over all processes
// (partitioned_order.cpp). Not part of solve-lib's interface.
#pragma once

#include "solve/parent_links.h"
#include "solve/partitioned_search.h"
#include "solve/search.h"
#include "solve/workers.h"

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace partitioned {

constexpr int kProcessBits = 16;  // a kept rank carries the process that played it below it
constexpr std::uint64_t kProcessMask = (std::uint64_t{1} << kProcessBits) - 1;
constexpr std::uint64_t kExchangeBytes = 16u << 20;  // states in flight, at most, a process
constexpr std::uint64_t kFewestRoundParents = 64;
constexpr std::uint64_t kInsertSlice = 1u << 12;  // received states a thread takes at a time
constexpr std::chrono::milliseconds kNoTick(1000);

// A new state on its way to its owner.
struct Sent {
    ExactState state;
    std::uint64_t rank;
};

// The processes' counts of what each sends each other: in[p] is what p sends this one.
inline std::vector<int> swapCounts(const std::vector<int>& out) {
    std::vector<int> in(out.size());
    MPI_Alltoall(out.data(), 1, MPI_INT, in.data(), 1, MPI_INT, MPI_COMM_WORLD);
    return in;
}

inline std::vector<int> starts(const std::vector<int>& counts) {
    std::vector<int> at(counts.size(), 0);
    for (std::size_t p = 1; p < counts.size(); ++p) {
        at[p] = at[p - 1] + counts[p - 1];
    }
    return at;
}

// Sends out[starts(outCounts)[p] ...] to each process p and returns what each sent here, in
// the processes' order. Counted in items, so that a frame's millions stay within an int.
template <typename T>
std::vector<T> swapItems(const std::vector<T>& out, const std::vector<int>& outCounts,
                         const std::vector<int>& inCounts) {
    MPI_Datatype item;
    MPI_Type_contiguous(static_cast<int>(sizeof(T)), MPI_BYTE, &item);
    MPI_Type_commit(&item);
    std::vector<int> outStarts = starts(outCounts);
    std::vector<int> inStarts = starts(inCounts);
    std::vector<T> in(static_cast<std::size_t>(inStarts.back() + inCounts.back()));
    MPI_Alltoallv(out.data(), outCounts.data(), outStarts.data(), item, in.data(), inCounts.data(),
                  inStarts.data(), item, MPI_COMM_WORLD);
    MPI_Type_free(&item);
    return in;
}

inline std::uint64_t total(const std::vector<int>& counts) {
    std::uint64_t sum = 0;
    for (const int count : counts) {
        sum += static_cast<std::uint64_t>(count);
    }
    return sum;
}

inline std::uint64_t sumOver(std::uint64_t value) {
    MPI_Allreduce(MPI_IN_PLACE, &value, 1, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    return value;
}

class Partitioned final : public SearchPartition {
  public:
    Partitioned(const MpiRun& run, std::uint64_t maxBytes, int threads)
        : run(run),
          me(run.rank()),
          count(run.size()),
          threads(threads),
          maxBytes(maxBytes),
          out(static_cast<std::size_t>(threads),
              std::vector<std::vector<Sent>>(static_cast<std::size_t>(count))),
          links(count, maxBytes / StateTable::kLeastRecordBytes + 2) {
        const std::uint64_t flight = std::min(kExchangeBytes, maxBytes / 8);
        batch = std::max(kFewestRoundParents, flight / (sizeof(Sent) * kSearchInputCount *
                                                        static_cast<std::uint64_t>(count + 2)));
    }

    void begin(StateTable& owned) override {
        table = &owned;
        if (owner(table->state(0)) == me) {
            places.assign(1, 0);
        } else {
            table->adoptFrontier(std::unique_ptr<std::uint32_t[]>(new std::uint32_t[1]), 0);
        }
        countBytes(0);
    }

    std::uint64_t roundParents() const override { return batch; }
    std::uint64_t place(std::uint32_t local) const override { return places[local]; }

    void keep(int thread, const ExactState& state, std::uint64_t rank,
              StateTable::Spare& spare) override {
        const std::uint64_t kept = rank << kProcessBits | static_cast<std::uint64_t>(me);
        const int to = owner(state);
        if (to == me) {
            table->insert(state, kept, spare);
        } else {
            out[static_cast<std::size_t>(thread)][static_cast<std::size_t>(to)].push_back(
                Sent{state, kept});
        }
    }

    RoundEnd endRound(bool more, double share, bool short_, bool stopped,
                      Workers& workers) override;

    void lowest(std::vector<std::uint64_t>& ranks) override {
        MPI_Allreduce(MPI_IN_PLACE, ranks.data(), static_cast<int>(ranks.size()), MPI_UINT64_T,
                      MPI_MIN, MPI_COMM_WORLD);
    }

    std::vector<ExactState> chain(std::uint64_t rank, unsigned inputCount) override;
    bool finishLevel(unsigned inputCount, Workers& workers) override;

    std::uint64_t frontierTotal() override { return sumOver(table->frontierSize()); }
    // Every process's table holds the start; only its owner's counts.
    std::uint64_t storedTotal() override {
        return sumOver(table->size()) - static_cast<std::uint64_t>(count - 1);
    }
    bool any(bool value) override { return run.any(value); }
    void progress(std::uint64_t& states, std::uint64_t& bytes, double& slowest) const override {
        states = summed.states;
        bytes = summed.bytes;
        slowest = summed.slowest;
    }
    int processes() const override { return count; }
    int shortProcess() const override { return shortRank; }

  private:
    struct Figures {
        std::uint64_t states = 1;
        std::uint64_t bytes = 0;
        double slowest = 0;
    };

    const MpiRun& run;
    const int me;
    const int count;
    const int threads;
    const std::uint64_t maxBytes;
    StateTable* table = nullptr;
    std::uint64_t batch = kFewestRoundParents;
    // Per thread, per process, the round's new states for that process.
    std::vector<std::vector<std::vector<Sent>>> out;
    // The place of each state of the local frontier in the frontier of all processes: rising.
    std::vector<std::uint64_t> places;
    ParentLinks links;  // each stored state's parent: its index and process
    Figures summed;
    int shortRank = -1;

    void linkParent(std::uint64_t index, std::uint32_t parent, int process) {
        table->linkNew(index, links.link(index, parent, process));
    }

    int owner(const ExactState& state) const {
        // Bits of the hash that neither the table's slots nor its tags use at any size likely.
        const std::uint64_t bits = (stateHash(state) >> 32) & 0xffffu;
        return static_cast<int>((bits * static_cast<std::uint64_t>(count)) >> 16);
    }

    // Counts what this process holds beyond its table, with `inFlight` bytes of buffers.
    void countBytes(std::uint64_t inFlight) {
        std::uint64_t buffers = 0;
        for (const auto& byProcess : out) {
            for (const std::vector<Sent>& list : byProcess) {
                buffers += list.capacity() * sizeof(Sent);
            }
        }
        table->setOutsideBytes(buffers + inFlight + places.capacity() * sizeof(std::uint64_t) +
                               links.bytesFor(table->firstNew() + table->newCount()));
    }
};

}  // namespace partitioned
