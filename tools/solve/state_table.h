#pragma once

#include "common/exact_state.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Workers;

// Every state the search has stored, each with the index of the state it came from, and a hash
// table over them that many threads insert into at once. The input that led there is not
// kept: it is the first input, in the search's order, that plays the parent into the state.
//
// The states of the frontier (the last frame's new states) have an order of their own: the
// order of the first (parent, input) pair that reached each, parents in their own order and
// inputs in the search's, which is the order of the first script to reach each. A new state's
// rank is its parent's place in that order times the inputs, plus its input; a state reached
// twice keeps the lower rank, and with it the parent and input it is stored with. So what is
// stored, and the order of the next frontier, are the same for any number of threads, though
// where each new state lies in the arrays is not.
class StateTable {
  public:
    // Bytes a stored state costs, without the hash table's share: its parent's index and the
    // state, whole or packed (see PackedRecord).
    static constexpr std::uint64_t kPlainRecordBytes = sizeof(ExactState) + 4;
    static constexpr std::uint64_t kPackedRecordBytes = 16 + 4;
    static constexpr std::uint64_t kLeastRecordBytes = kPackedRecordBytes;
    static constexpr std::uint64_t kRankBytes = 8;   // a state of the frame being made
    static constexpr std::uint64_t kOrderBytes = 4;  // a state of the frontier
    static constexpr std::uint64_t kSlotBytes = 4;
    static constexpr std::uint64_t kNoRank = ~std::uint64_t{0};

    // A thread's next place for a new state, taken before it is known to be needed and kept
    // for the next insertion when the state turns out to be there already.
    struct Spare {
        std::uint64_t index = 0;
        bool held = false;
    };

    // Nothing beyond `maxBytes` is ever used; the first state, and the first frontier, is
    // `start`. Packed, every state stored must fit a packed record (fitsPacked).
    StateTable(std::uint64_t maxBytes, const ExactState& start, bool packed = false);

    // Whether a packed record holds every state with posX and posY in [low, high] and a
    // timer and flags of at most `timerFlags`.
    static bool fitsPacked(std::int64_t low, std::int64_t high, std::uint32_t timerFlags);

    std::uint64_t size() const { return count - holes; }  // states stored
    ExactState state(std::uint64_t index) const;
    std::uint32_t parent(std::uint32_t index) const { return parents[index]; }
    // The frontier, in its order.
    std::uint32_t frontierSize() const { return frontierCount; }
    std::uint32_t frontierIndex(std::uint32_t place) const { return frontier[place]; }
    // The memory in use now and the most ever in use, in bytes.
    std::uint64_t bytes() const;
    std::uint64_t peakBytes() const { return peak; }
    std::uint64_t newCount() const { return pending.value.load(std::memory_order_relaxed); }

    // New states that fit before the hash table must grow.
    std::uint64_t room() const;
    // Makes room for `insertions` more new states: grows the hash table, and checks that the
    // memory they could take stays within the bound. False when it would not.
    bool makeRoom(std::uint64_t insertions, Workers& workers);
    // Adds the state as new with `rank`, unless it is stored already; a new one reached again
    // keeps the lower rank. Safe on many threads at once.
    void insert(const ExactState& state, std::uint64_t rank, Spare& spare);
    // Gives back a thread's spare at the end of a round.
    void release(Spare& spare);
    // Makes the new states, in rank order, the next frontier; a rank r means the frontier's
    // state at place r / inputCount and the input r % inputCount. False, with the table as it
    // was, when the memory for it would exceed the bound.
    bool finishLevel(unsigned inputCount, Workers& workers);

    // For a search that orders and links a frame's new states itself, over several processes:
    // new state i lies at index firstNew() + i and was kept with newRank(i), kNoRank for a
    // place never filled. linkNew stores a new state's parent, and adoptFrontier
    // ends the frame with `next` (indices, in their order) as the next frontier.
    std::uint64_t firstNew() const { return count; }
    std::uint64_t newRank(std::uint64_t i) const { return ranks[i]; }
    void linkNew(std::uint64_t index, std::uint32_t parent);
    void adoptFrontier(std::unique_ptr<std::uint32_t[]> next, std::uint32_t size);
    // Memory its user holds for the search besides the table: within the bound, and counted in
    // bytes().
    void setOutsideBytes(std::uint64_t bytes);

  private:
    static constexpr std::uint64_t kMaxStates = 0xfffffffeu;  // slot values 1 to this + 1

    std::uint64_t maxBytes;
    bool packed;
    std::uint64_t recordBytes;
    std::uint64_t capacity;                  // states the arrays can hold
    std::unique_ptr<std::uint32_t[]> words;  // the states, four or five words each
    std::unique_ptr<std::uint32_t[]> parents;
    std::uint64_t count = 0;  // stored, and the holes among them
    std::uint64_t holes = 0;  // places taken by spares and never filled
    // The frame being made: its new states lie at count + i, with ranks[i].
    std::unique_ptr<std::uint64_t[]> ranks;
    // Taken by every new state: on a cache line of its own, away from the fields every
    // insertion reads.
    struct alignas(64) Counter {
        std::atomic<std::uint64_t> value{0};
    } pending;
    std::unique_ptr<std::uint32_t[]> frontier;
    std::uint32_t frontierCount = 0;
    // A slot holds index + 1 (0 for none) in its low bits and, above them, as many bits of the
    // state's hash as are left over, so that most slots of other states are passed without
    // reading their state.
    std::unique_ptr<std::atomic<std::uint32_t>[]> slots;
    std::uint64_t slotCount = 0;
    int indexBits;
    std::uint32_t indexMask;
    std::uint64_t extraBytes = 0;  // while a level is finished
    std::uint64_t outsideBytes = 0;
    std::uint64_t peak = 0;

    void store(std::uint64_t index, const ExactState& state);
    bool holds(std::uint64_t index, const ExactState& state) const;
    // Grows the hash table to hold `insertions` more states.
    bool grow(std::uint64_t insertions, Workers& workers);
    void notePeak();
    std::uint32_t tagOf(std::uint64_t hash) const;
};
