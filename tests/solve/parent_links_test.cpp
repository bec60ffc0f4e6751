// A parent's index and process, packed into the table's word or kept apart, come back as they
// went in at the ends of their ranges, and the packing is used exactly where it fits.
#include "solve/parent_links.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ParentLinks, IndexAndProcessComeBackAtTheEndsOfTheirRanges) {
    struct Case {
        int processes;
        std::uint64_t states;
        bool apart;
    };
    const Case cases[] = {
        {1, 0xfffffffeu, false},  // one process: every bit is the index's
        {2, std::uint64_t{1} << 31, false},
        {3, std::uint64_t{1} << 30, false},  // three take two bits, as four do
        {1024, std::uint64_t{1} << 22, false},
        {1024, (std::uint64_t{1} << 22) + 1, true},
        {1025, std::uint64_t{1} << 21, false},
        {1025, (std::uint64_t{1} << 21) + 1, true},
        {65536, std::uint64_t{1} << 16, false},
        {65536, (std::uint64_t{1} << 16) + 1, true},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.processes) + " processes, " + std::to_string(c.states) + " states";
        ParentLinks links(c.processes, c.states);
        EXPECT_EQ(links.keptApart(), c.apart) << what;
        EXPECT_EQ(links.bytesFor(10), c.apart ? 20u : 0u) << what;
        const std::uint32_t last = static_cast<std::uint32_t>(c.states - 1);
        const std::uint64_t indices[] = {0, c.states - 1};
        for (const std::uint64_t index : indices) {
            for (const std::uint32_t parent : {std::uint32_t{0}, last}) {
                for (const int process : {0, c.processes - 1}) {
                    const std::uint32_t word = links.link(index, parent, process);
                    const std::pair<std::uint32_t, int> back = links.at(index, word);
                    EXPECT_EQ(back.first, parent) << what << ", index " << index;
                    EXPECT_EQ(back.second, process) << what << ", index " << index;
                }
            }
        }
    }
}

}  // namespace
