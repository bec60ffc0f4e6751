// A search's share in one process of an MPI run: its states, the exchange of each round's new
// states with their owners, and the frontier's order over all processes.
#include "partitioned_search.h"

#include "search.h"
#include "workers.h"

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

constexpr int kProcessBits = 16;  // a kept rank carries the process that played it below it
constexpr std::uint64_t kProcessMask = (std::uint64_t{1} << kProcessBits) - 1;
constexpr std::uint64_t kExchangeBytes = 16u << 20;  // states in flight, at most, a process
constexpr std::uint64_t kFewestRoundParents = 64;
constexpr std::uint64_t kInsertSlice = 1u << 12;  // received states a thread takes at a time
constexpr std::chrono::milliseconds kNoTick(1000);

namespace {

// A new state on its way to its owner.
struct Sent {
    ExactState state;
    std::uint64_t rank;
};

// The processes' counts of what each sends each other: in[p] is what p sends this one.
std::vector<int> swapCounts(const std::vector<int>& out) {
    std::vector<int> in(out.size());
    MPI_Alltoall(out.data(), 1, MPI_INT, in.data(), 1, MPI_INT, MPI_COMM_WORLD);
    return in;
}

std::vector<int> starts(const std::vector<int>& counts) {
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

std::uint64_t total(const std::vector<int>& counts) {
    std::uint64_t sum = 0;
    for (const int count : counts) {
        sum += static_cast<std::uint64_t>(count);
    }
    return sum;
}

std::uint64_t sumOver(std::uint64_t value) {
    MPI_Allreduce(MPI_IN_PLACE, &value, 1, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    return value;
}

class Partitioned final : public SearchPartition {
  public:
    Partitioned(const MpiRun& run, std::uint64_t maxBytes, int threads)
        : me(run.rank()),
          count(run.size()),
          threads(threads),
          maxBytes(maxBytes),
          out(static_cast<std::size_t>(threads),
              std::vector<std::vector<Sent>>(static_cast<std::size_t>(count))),
          // Left uninitialised, as the table's arrays: only what is written is touched.
          parentProcess(new std::uint16_t[maxBytes / StateTable::kRecordBytes + 2]) {
        const std::uint64_t flight = std::min(kExchangeBytes, maxBytes / 8);
        batch = std::max(kFewestRoundParents, flight / (sizeof(Sent) * kSearchInputCount *
                                                        static_cast<std::uint64_t>(count + 2)));
    }

    void begin(StateTable& owned) override {
        table = &owned;
        parentProcess[0] = static_cast<std::uint16_t>(me);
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
                      Workers& workers) override {
        std::vector<int> counts(static_cast<std::size_t>(count), 0);
        for (const auto& byProcess : out) {
            for (int p = 0; p < count; ++p) {
                counts[static_cast<std::size_t>(p)] +=
                    static_cast<int>(byProcess[static_cast<std::size_t>(p)].size());
            }
        }
        const std::vector<int> inCounts = swapCounts(counts);
        const std::uint64_t incoming = total(inCounts);
        countBytes((2 * total(counts) + incoming) * sizeof(Sent));
        const bool shortHere =
            short_ || (incoming > 0 && !table->makeRoom(incoming + threads, workers));
        std::uint64_t flags[3] = {more, stopped,
                                  shortHere ? static_cast<std::uint64_t>(count - me) : 0};
        MPI_Allreduce(MPI_IN_PLACE, flags, 3, MPI_UINT64_T, MPI_MAX, MPI_COMM_WORLD);
        std::uint64_t sums[2] = {table->size() + table->newCount(), table->bytes()};
        MPI_Allreduce(MPI_IN_PLACE, sums, 2, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
        MPI_Allreduce(MPI_IN_PLACE, &share, 1, MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
        summed = Figures{sums[0] - static_cast<std::uint64_t>(count - 1), sums[1], share};
        std::vector<Sent> sending;
        sending.reserve(total(counts));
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
        return flags[0] != 0 ? RoundEnd::kGoOn : RoundEnd::kFrameDone;
    }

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
    bool any(bool value) override {
        int flag = value ? 1 : 0;
        MPI_Allreduce(MPI_IN_PLACE, &flag, 1, MPI_INT, MPI_LOR, MPI_COMM_WORLD);
        return flag != 0;
    }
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
    // Per stored state, the process its parent is stored in (the parent's index is the table's).
    std::unique_ptr<std::uint16_t[]> parentProcess;
    Figures summed;
    int shortRank = -1;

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
                               (table->firstNew() + table->newCount()) * sizeof(std::uint16_t));
    }
};

std::vector<ExactState> Partitioned::chain(std::uint64_t rank, unsigned inputCount) {
    // The process that played the rank holds its parent's place in its frontier.
    const std::uint64_t parentPlace = rank / inputCount;
    int holder = count;
    std::uint32_t at = 0;
    const auto found = std::lower_bound(places.begin(), places.end(), parentPlace);
    if (found != places.end() && *found == parentPlace) {
        holder = me;
        at = table->frontierIndex(static_cast<std::uint32_t>(found - places.begin()));
    }
    MPI_Allreduce(MPI_IN_PLACE, &holder, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    static_assert(sizeof(ExactState) == 5 * sizeof(std::uint32_t), "a state is sent as 5 words");
    std::vector<ExactState> states;
    while (true) {
        // Index 0 of every process is the start, and only its owner's is ever a parent.
        std::uint32_t link[8] = {};  // more, parent, parent's process, then the state's words
        if (holder == me) {
            link[0] = at != 0 ? 1 : 0;
            link[1] = table->parent(at);
            link[2] = parentProcess[at];
            std::memcpy(&link[3], &table->state(at), sizeof(ExactState));
        }
        MPI_Bcast(link, 8, MPI_UINT32_T, holder, MPI_COMM_WORLD);
        ExactState state;
        std::memcpy(&state, &link[3], sizeof(ExactState));
        states.push_back(state);
        if (link[0] == 0) {
            break;
        }
        at = link[1];
        holder = static_cast<int>(link[2]);
    }
    std::reverse(states.begin(), states.end());
    return states;
}

bool Partitioned::finishLevel(unsigned inputCount, Workers&) {
    const std::uint64_t made = table->newCount();
    const std::uint64_t first = table->firstNew();
    // Each process is given the ranks of an equal share of the frontier's places.
    const std::uint64_t frontier = frontierTotal();
    const std::uint64_t span = std::max<std::uint64_t>(
        1, (frontier + static_cast<std::uint64_t>(count) - 1) / static_cast<std::uint64_t>(count));
    const auto rangeOf = [&](std::uint64_t rank) {
        return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count - 1),
                                                        (rank / inputCount) / span));
    };
    std::vector<int> toRange(static_cast<std::size_t>(count), 0);
    std::vector<int> toPlayer(static_cast<std::size_t>(count), 0);
    std::uint64_t live = 0;
    for (std::uint64_t i = 0; i < made; ++i) {
        const std::uint64_t kept = table->newRank(i);
        if (kept != StateTable::kNoRank) {
            ++live;
            ++toRange[static_cast<std::size_t>(rangeOf(kept >> kProcessBits))];
            ++toPlayer[static_cast<std::size_t>(kept & kProcessMask)];
        }
    }
    const std::vector<int> inRange = swapCounts(toRange);
    const std::vector<int> inPlayer = swapCounts(toPlayer);
    const std::uint64_t words = (span * inputCount + 63) / 64;
    const std::uint64_t extra =
        live * (8 * 3 + 16 + 4 + 8) + (total(inRange) + total(inPlayer)) * 16 + words * 12;
    std::uint64_t shortFlag =
        table->bytes() + extra > maxBytes ? static_cast<std::uint64_t>(count - me) : 0;
    MPI_Allreduce(MPI_IN_PLACE, &shortFlag, 1, MPI_UINT64_T, MPI_MAX, MPI_COMM_WORLD);
    if (shortFlag != 0) {
        shortRank = count - static_cast<int>(shortFlag);
        return false;
    }
    countBytes(extra);
    // Each new state's rank to the process given its share, and to the process that played it.
    std::vector<std::uint64_t> byRange(live);
    std::vector<std::uint64_t> byPlayer(live);
    {
        std::vector<int> rangeAt = starts(toRange);
        std::vector<int> playerAt = starts(toPlayer);
        for (std::uint64_t i = 0; i < made; ++i) {
            const std::uint64_t kept = table->newRank(i);
            if (kept != StateTable::kNoRank) {
                const std::uint64_t rank = kept >> kProcessBits;
                byRange[static_cast<std::size_t>(rangeAt[rangeOf(rank)]++)] = rank;
                byPlayer[static_cast<std::size_t>(playerAt[kept & kProcessMask]++)] = rank;
            }
        }
    }
    // As the holder of a share: a bit per rank of it, then each rank's place.
    // Each list is let go as soon as it is sent or answered: a frame's end holds about two.
    std::vector<std::uint64_t> ranks = swapItems(byRange, toRange, inRange);
    byRange = std::vector<std::uint64_t>();
    const std::uint64_t lowest = static_cast<std::uint64_t>(me) * span * inputCount;
    std::vector<std::uint64_t> bits(words, 0);
    for (const std::uint64_t rank : ranks) {
        bits[(rank - lowest) / 64] |= std::uint64_t{1} << ((rank - lowest) % 64);
    }
    std::vector<std::uint32_t> before(words);
    std::uint64_t set = 0;
    for (std::uint64_t w = 0; w < words; ++w) {
        before[w] = static_cast<std::uint32_t>(set);
        set += static_cast<std::uint64_t>(__builtin_popcountll(bits[w]));
    }
    std::uint64_t offset = 0;
    MPI_Exscan(&set, &offset, 1, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    offset = me == 0 ? 0 : offset;
    for (std::uint64_t& rank : ranks) {
        const std::uint64_t at = rank - lowest;
        const std::uint64_t below = bits[at / 64] & ((std::uint64_t{1} << (at % 64)) - 1);
        rank = offset + before[at / 64] + static_cast<std::uint64_t>(__builtin_popcountll(below));
    }
    bits = std::vector<std::uint64_t>();
    before = std::vector<std::uint32_t>();
    std::vector<std::uint64_t> placeOf = swapItems(ranks, inRange, toRange);
    ranks = std::vector<std::uint64_t>();
    // As the player of a rank: the index of the parent it was played from.
    std::vector<std::uint64_t> asked = swapItems(byPlayer, toPlayer, inPlayer);
    byPlayer = std::vector<std::uint64_t>();
    for (std::uint64_t& rank : asked) {
        const auto at = std::lower_bound(places.begin(), places.end(), rank / inputCount);
        rank = table->frontierIndex(static_cast<std::uint32_t>(at - places.begin()));
    }
    std::vector<std::uint64_t> parentOf = swapItems(asked, inPlayer, toPlayer);
    asked = std::vector<std::uint64_t>();
    // Linked, and in the order of the places.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(live);
    std::vector<int> rangeAt = starts(toRange);
    std::vector<int> playerAt = starts(toPlayer);
    for (std::uint64_t i = 0; i < made; ++i) {
        const std::uint64_t kept = table->newRank(i);
        if (kept == StateTable::kNoRank) {
            continue;
        }
        const std::uint64_t rank = kept >> kProcessBits;
        const int player = static_cast<int>(kept & kProcessMask);
        const std::uint64_t index = first + i;
        table->linkNew(index, static_cast<std::uint32_t>(
                                  parentOf[static_cast<std::size_t>(playerAt[player]++)]));
        parentProcess[index] = static_cast<std::uint16_t>(player);
        order.emplace_back(placeOf[static_cast<std::size_t>(rangeAt[rangeOf(rank)]++)],
                           static_cast<std::uint32_t>(index));
    }
    placeOf = std::vector<std::uint64_t>();
    parentOf = std::vector<std::uint64_t>();
    std::sort(order.begin(), order.end());
    std::unique_ptr<std::uint32_t[]> next(new std::uint32_t[std::max<std::uint64_t>(1, live)]);
    places.resize(live);
    places.shrink_to_fit();
    for (std::uint64_t k = 0; k < live; ++k) {
        places[k] = order[k].first;
        next[k] = order[k].second;
    }
    table->adoptFrontier(std::move(next), static_cast<std::uint32_t>(live));
    countBytes(0);
    return true;
}

}  // namespace

std::unique_ptr<SearchPartition> partitionSearch(const MpiRun& run, std::uint64_t maxBytes,
                                                 int threads) {
    return std::make_unique<Partitioned>(run, maxBytes, threads);
}
