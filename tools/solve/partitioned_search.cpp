// A round's end in one process of an MPI run: the new states sent to their owners and those
// received inserted, and how the round ends agreed; and the search's share made.
#include "solve/partitioned_share.h"

namespace partitioned {

// Built on collective calls, so every process must call it once a round, even with nothing to
// send; the early returns come after the same reductions everywhere, so all leave together.
SearchPartition::RoundEnd Partitioned::endRound(bool more, double share, bool short_, bool stopped,
                                                Workers& workers) {
    std::vector<int> counts(static_cast<std::size_t>(count), 0);
    for (const auto& byProcess : out) {
        for (int p = 0; p < count; ++p) {
            counts[static_cast<std::size_t>(p)] +=
                static_cast<int>(byProcess[static_cast<std::size_t>(p)].size());
        }
    }
    const std::vector<int> inCounts = swapCounts(counts);
    const std::uint64_t incoming = total(inCounts);
    // What is sent is held twice, in the threads' lists and in the joined copy: 1000 out and 900
    // in count as 2900.
    countBytes((2 * total(counts) + incoming) * sizeof(Sent));
    const bool shortHere =
        short_ || (incoming > 0 && !table->makeRoom(incoming + threads, workers));
    // The maximum of count - me picks the lowest short process: of 4, processes 1 and 3 give 3 and
    // 1, and 4 - 3 names process 1.
    std::uint64_t flags[3] = {more, stopped,
                              shortHere ? static_cast<std::uint64_t>(count - me) : 0};
    MPI_Allreduce(MPI_IN_PLACE, flags, 3, MPI_UINT64_T, MPI_MAX, MPI_COMM_WORLD);
    std::uint64_t sums[2] = {table->size() + table->newCount(), table->bytes()};
    MPI_Allreduce(MPI_IN_PLACE, sums, 2, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, &share, 1, MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
    // Every process stores the start state, so the sum holds it count times and all but one are
    // taken off.
    summed = Figures{sums[0] - static_cast<std::uint64_t>(count - 1), sums[1], share};
    std::vector<Sent> sending;
    sending.reserve(total(counts));
    // Grouped by receiving process, as the counts describe them, and emptied even when the round
    // ends early.
    for (int p = 0; p < count; ++p) {
        for (auto& byProcess : out) {
            std::vector<Sent>& list = byProcess[static_cast<std::size_t>(p)];
            sending.insert(sending.end(), list.begin(), list.end());
            list.clear();
        }
    }
    if (flags[2] != 0) {
        shortRank = count - static_cast<int>(flags[2]);
        return RoundEnd::kShortOfMemory;
    }
    if (flags[1] != 0) {
        return RoundEnd::kStopped;
    }
    const std::vector<Sent> received = swapItems(sending, counts, inCounts);
    sending = std::vector<Sent>();
    std::atomic<std::uint64_t> next{0};
    workers.run(
        [&](int) {
            StateTable::Spare spare;
            while (true) {
                // Each slice goes to one thread; a start past the end finishes that thread.
                const std::uint64_t first = next.fetch_add(kInsertSlice);
                if (first >= received.size()) {
                    break;
                }
                const std::uint64_t end =
                    std::min<std::uint64_t>(received.size(), first + kInsertSlice);
                for (std::uint64_t i = first; i < end; ++i) {
                    table->insert(received[i].state, received[i].rank, spare);
                }
            }
            table->release(spare);
        },
        [] {}, kNoTick);
    countBytes(0);
    // One process with more to play keeps all of them going.
    return flags[0] != 0 ? RoundEnd::kGoOn : RoundEnd::kFrameDone;
}

}  // namespace partitioned

std::unique_ptr<SearchPartition> partitionSearch(const MpiRun& run, std::uint64_t maxBytes,
                                                 int threads) {
    return std::make_unique<partitioned::Partitioned>(run, maxBytes, threads);
}
