#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// Where a stored state's parent is, in a search spread over several processes: its index in
// the table of its process, and that process. The process rides above the index in the 4-byte
// word the table keeps as the parent when the indices the table can reach leave room for it;
// else it is kept apart, 2 bytes a state.
class ParentLinks {
  public:
    // For `processes` processes whose tables hold at most `states` states each.
    ParentLinks(int processes, std::uint64_t states) : shift(shiftFor(processes, states)) {
        if (shift == 0) {
            // Left uninitialised, as the table's arrays: only what is written is touched.
            apart.reset(new std::uint16_t[states]);
        }
    }

    bool keptApart() const { return shift == 0; }
    // Bytes kept apart for `states` states.
    std::uint64_t bytesFor(std::uint64_t states) const {
        return keptApart() ? states * sizeof(std::uint16_t) : 0;
    }

    // The word to store as the parent of the state at `index`.
    std::uint32_t link(std::uint64_t index, std::uint32_t parent, int process) {
        if (keptApart()) {
            apart[index] = static_cast<std::uint16_t>(process);
            return parent;
        }
        return parent | static_cast<std::uint32_t>(static_cast<std::uint64_t>(process) << shift);
    }

    // The parent's index and process of the state at `index`, whose stored word is `word`.
    std::pair<std::uint32_t, int> at(std::uint64_t index, std::uint32_t word) const {
        if (keptApart()) {
            return {word, apart[index]};
        }
        const std::uint64_t wide = word;
        return {static_cast<std::uint32_t>(wide & ((std::uint64_t{1} << shift) - 1)),
                static_cast<int>(wide >> shift)};
    }

  private:
    // The process's first bit in the word (32 for one process, which needs none); 0 when the
    // indices leave no room.
    const int shift;
    std::unique_ptr<std::uint16_t[]> apart;

    static int shiftFor(int processes, std::uint64_t states) {
        int bits = 0;
        while ((1 << bits) < processes) {
            ++bits;
        }
        const int room = 32 - bits;
        return states <= (std::uint64_t{1} << room) ? room : 0;
    }
};
