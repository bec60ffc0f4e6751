#include "solve/state_table.h"

#include "solve/workers.h"

#include <algorithm>
#include <chrono>

constexpr std::uint64_t kFirstSlots = 1u << 16;
constexpr double kMaxLoad = 0.8;  // states per slot before the table grows
// The table grows by half, not twofold: a fuller table costs a few more slots read per
// insertion, and the memory it leaves free holds states.
constexpr double kGrowth = 1.5;
constexpr std::chrono::milliseconds kNoTick(1000);

namespace {

// The slot a hash starts at: its high bits scaled to the table, whose size is not a power of
// two. The tag takes low bits, so the two are independent.
std::uint64_t placeOf(std::uint64_t hash, std::uint64_t slotCount) {
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::uint64_t>((Wide{hash} * slotCount) >> 64);
}

std::uint64_t nextSlot(std::uint64_t at, std::uint64_t slotCount) {
    return at + 1 == slotCount ? 0 : at + 1;
}

// Runs job(begin, end) over [0, total) in slices, on every worker.
template <typename Job>
void inSlices(Workers& workers, std::uint64_t total, Job job) {
    constexpr std::uint64_t kSlice = 1u << 14;
    std::atomic<std::uint64_t> next{0};
    workers.run(
        [&](int) {
            while (true) {
                const std::uint64_t begin = next.fetch_add(kSlice, std::memory_order_relaxed);
                if (begin >= total) {
                    return;
                }
                job(begin, std::min(total, begin + kSlice));
            }
        },
        [] {}, kNoTick);
}

// A packed record: posX and posY in 24 bits each, two's complement, with the timer's and the
// flags' 16 bits above them, then velX's and velY's bits whole.
constexpr int kPackedPositionBits = 24;
constexpr std::uint32_t kPositionMask = (1u << kPackedPositionBits) - 1;
constexpr std::int64_t kPackedLow = -(std::int64_t{1} << (kPackedPositionBits - 1));
constexpr std::int64_t kPackedHigh = (std::int64_t{1} << (kPackedPositionBits - 1)) - 1;
constexpr std::uint32_t kPackedTimerFlags = 0xffffu;
constexpr int kPlainWords = 5;
constexpr int kPackedWords = 4;
static_assert(StateTable::kPackedRecordBytes == kPackedWords * 4 + 4, "a packed record");

std::int32_t unpackPosition(std::uint32_t word) {
    const std::uint32_t low = word & kPositionMask;
    return static_cast<std::int32_t>(low ^ (1u << (kPackedPositionBits - 1))) -
           (std::int32_t{1} << (kPackedPositionBits - 1));
}

}  // namespace

bool StateTable::fitsPacked(std::int64_t low, std::int64_t high, std::uint32_t timerFlags) {
    return low >= kPackedLow && high <= kPackedHigh && timerFlags <= kPackedTimerFlags;
}

void StateTable::store(std::uint64_t index, const ExactState& state) {
    std::uint32_t* at = &words[index * (packed ? kPackedWords : kPlainWords)];
    if (packed) {
        at[0] = (static_cast<std::uint32_t>(state.posX) & kPositionMask) |
                (state.timerFlags & 0xffu) << kPackedPositionBits;
        at[1] = (static_cast<std::uint32_t>(state.posY) & kPositionMask) |
                (state.timerFlags >> 8 & 0xffu) << kPackedPositionBits;
        at[2] = state.velXBits;
        at[3] = state.velYBits;
        return;
    }
    at[0] = static_cast<std::uint32_t>(state.posX);
    at[1] = static_cast<std::uint32_t>(state.posY);
    at[2] = state.velXBits;
    at[3] = state.velYBits;
    at[4] = state.timerFlags;
}

ExactState StateTable::state(std::uint64_t index) const {
    const std::uint32_t* at = &words[index * (packed ? kPackedWords : kPlainWords)];
    if (packed) {
        return ExactState{unpackPosition(at[0]), unpackPosition(at[1]), at[2], at[3],
                          at[0] >> kPackedPositionBits | (at[1] >> kPackedPositionBits) << 8};
    }
    return ExactState{static_cast<std::int32_t>(at[0]), static_cast<std::int32_t>(at[1]), at[2],
                      at[3], at[4]};
}

bool StateTable::holds(std::uint64_t index, const ExactState& state) const {
    return this->state(index) == state;
}

StateTable::StateTable(std::uint64_t maxBytes, const ExactState& start, bool packed)
    : maxBytes(maxBytes),
      packed(packed),
      recordBytes(packed ? kPackedRecordBytes : kPlainRecordBytes),
      capacity(std::min(kMaxStates, std::max<std::uint64_t>(2, maxBytes / recordBytes))),
      // Left uninitialised: only what is written is ever touched, and so counted.
      words(new std::uint32_t[capacity * (packed ? kPackedWords : kPlainWords)]),
      parents(new std::uint32_t[capacity]),
      ranks(new std::uint64_t[capacity]),
      frontier(new std::uint32_t[1]),
      slots(new std::atomic<std::uint32_t>[kFirstSlots]()),
      slotCount(kFirstSlots),
      indexBits(64 - __builtin_clzll(capacity + 1)),
      indexMask(indexBits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << indexBits) - 1) {
    store(0, start);
    parents[0] = 0;
    count = 1;
    frontier[0] = 0;
    frontierCount = 1;
    const std::uint64_t hash = stateHash(start);
    slots[placeOf(hash, slotCount)].store(1 | tagOf(hash), std::memory_order_relaxed);
    notePeak();
}

std::uint64_t StateTable::bytes() const {
    return (count + newCount()) * recordBytes + newCount() * kRankBytes +
           std::uint64_t{frontierCount} * kOrderBytes + slotCount * kSlotBytes + extraBytes +
           outsideBytes;
}

std::uint32_t StateTable::tagOf(std::uint64_t hash) const {
    // Bits the index leaves free; the slot's place comes from the high ones.
    return static_cast<std::uint32_t>(hash) & ~indexMask;
}

void StateTable::notePeak() {
    peak = std::max(peak, bytes());
}

std::uint64_t StateTable::room() const {
    const double free =
        kMaxLoad * static_cast<double>(slotCount) - static_cast<double>(count + newCount());
    return free > 0 ? static_cast<std::uint64_t>(free) : 0;
}

bool StateTable::grow(std::uint64_t insertions, Workers& workers) {
    // The table is made anew from the states themselves rather than from the old table, so
    // that the two are never held at once.
    const std::uint64_t stored = count + newCount();
    const auto needed =
        static_cast<std::uint64_t>(static_cast<double>(stored + insertions) / kMaxLoad) + 1;
    const std::uint64_t others = bytes() - slotCount * kSlotBytes;
    if (others + insertions * (recordBytes + kRankBytes) + needed * kSlotBytes > maxBytes) {
        return false;
    }
    std::uint64_t bigger =
        std::max(needed, static_cast<std::uint64_t>(static_cast<double>(slotCount) * kGrowth));
    if (others + bigger * kSlotBytes > maxBytes) {
        // Near the bound: as many slots as the states the rest of the memory could still hold
        // need at the highest load, so that neither runs out first.
        const double free = static_cast<double>(maxBytes - others) -
                            static_cast<double>(stored) * kSlotBytes / kMaxLoad;
        const double more = free / (recordBytes + kRankBytes + kSlotBytes / kMaxLoad);
        bigger =
            std::max(needed, static_cast<std::uint64_t>(
                                 (static_cast<double>(stored) + std::max(0.0, more)) / kMaxLoad));
    }
    slots.reset();
    slots.reset(new std::atomic<std::uint32_t>[bigger]());
    slotCount = bigger;
    notePeak();
    inSlices(workers, stored, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t i = begin; i < end; ++i) {
            // A hole (a spare never filled) is not in the table.
            if (i >= count ? ranks[i - count] == kNoRank : false) {
                continue;
            }
            const std::uint64_t hash = stateHash(state(i));
            const std::uint32_t value = static_cast<std::uint32_t>(i + 1) | tagOf(hash);
            std::uint64_t at = placeOf(hash, bigger);
            std::uint32_t empty = 0;
            while (!slots[at].compare_exchange_strong(empty, value, std::memory_order_relaxed)) {
                empty = 0;
                at = nextSlot(at, bigger);
            }
        }
    });
    return true;
}

bool StateTable::makeRoom(std::uint64_t insertions, Workers& workers) {
    if (count + newCount() + insertions > capacity) {
        return false;
    }
    if (insertions > room() && !grow(insertions, workers)) {
        return false;
    }
    return bytes() + insertions * (recordBytes + kRankBytes) <= maxBytes;
}

void StateTable::insert(const ExactState& state, std::uint64_t rank, Spare& spare) {
    const std::uint64_t hash = stateHash(state);
    const std::uint32_t tag = tagOf(hash);
    std::uint64_t at = placeOf(hash, slotCount);
    while (true) {
        std::uint32_t value = slots[at].load(std::memory_order_acquire);
        if (value == 0) {
            if (!spare.held) {
                spare.index = pending.value.fetch_add(1, std::memory_order_relaxed);
                spare.held = true;
            }
            store(count + spare.index, state);
            ranks[spare.index] = rank;
            const auto made = static_cast<std::uint32_t>(count + spare.index + 1) | tag;
            if (slots[at].compare_exchange_strong(value, made, std::memory_order_release,
                                                  std::memory_order_acquire)) {
                spare.held = false;
                return;
            }
            // Another thread took the slot first: `value` is what it put there.
        }
        const std::uint64_t index = (value & indexMask) - 1;
        if ((value & ~indexMask) == tag && holds(index, state)) {
            if (index >= count) {
                std::uint64_t* kept = &ranks[index - count];
                std::uint64_t seen = __atomic_load_n(kept, __ATOMIC_RELAXED);
                while (rank < seen &&
                       !__atomic_compare_exchange_n(kept, &seen, rank, true, __ATOMIC_RELAXED,
                                                    __ATOMIC_RELAXED)) {
                }
            }
            return;
        }
        at = nextSlot(at, slotCount);
    }
}

void StateTable::release(Spare& spare) {
    if (spare.held) {
        ranks[spare.index] = kNoRank;
        spare.held = false;
    }
}

bool StateTable::finishLevel(unsigned inputCount, Workers& workers) {
    const std::uint64_t made = newCount();
    const std::uint64_t rankCount = std::uint64_t{frontierCount} * inputCount;
    const std::uint64_t words = (rankCount + 63) / 64;
    // A bit per rank, set where a new state has that rank; the next frontier is in the order
    // of the bits, and the word's count of bits before it places each.
    const std::uint64_t extra = words * 12 + made * kOrderBytes;
    if (bytes() + extra > maxBytes) {
        return false;
    }
    std::unique_ptr<std::atomic<std::uint64_t>[]> bits(new std::atomic<std::uint64_t>[words]());
    std::unique_ptr<std::uint32_t[]> before(new std::uint32_t[words]);
    std::unique_ptr<std::uint32_t[]> next(new std::uint32_t[std::max<std::uint64_t>(1, made)]);
    extraBytes = extra;
    notePeak();
    inSlices(workers, made, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t i = begin; i < end; ++i) {
            const std::uint64_t rank = ranks[i];
            if (rank != kNoRank) {
                bits[rank / 64].fetch_or(std::uint64_t{1} << (rank % 64),
                                         std::memory_order_relaxed);
            }
        }
    });
    std::uint32_t live = 0;
    for (std::uint64_t w = 0; w < words; ++w) {
        before[w] = live;
        live += static_cast<std::uint32_t>(
            __builtin_popcountll(bits[w].load(std::memory_order_relaxed)));
    }
    inSlices(workers, made, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t i = begin; i < end; ++i) {
            const std::uint64_t rank = ranks[i];
            if (rank == kNoRank) {
                continue;
            }
            const std::uint64_t word = bits[rank / 64].load(std::memory_order_relaxed);
            const std::uint64_t below = word & ((std::uint64_t{1} << (rank % 64)) - 1);
            const std::uint32_t place =
                before[rank / 64] + static_cast<std::uint32_t>(__builtin_popcountll(below));
            next[place] = static_cast<std::uint32_t>(count + i);
            parents[count + i] = frontier[rank / inputCount];
        }
    });
    holes += made - live;
    count += made;
    pending.value.store(0, std::memory_order_relaxed);
    frontier = std::move(next);
    frontierCount = live;
    extraBytes = 0;
    return true;
}

void StateTable::linkNew(std::uint64_t index, std::uint32_t parent) {
    parents[index] = parent;
}

void StateTable::adoptFrontier(std::unique_ptr<std::uint32_t[]> next, std::uint32_t size) {
    const std::uint64_t made = newCount();
    holes += made - size;
    count += made;
    pending.value.store(0, std::memory_order_relaxed);
    frontier = std::move(next);
    frontierCount = size;
    notePeak();
}

void StateTable::setOutsideBytes(std::uint64_t bytes) {
    outsideBytes = bytes;
    notePeak();
}
