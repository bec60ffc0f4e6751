// The frontier's order over all processes at a frame's end, and a script's states traced back
// across the processes that store them.
#include "solve/partitioned_share.h"

namespace partitioned {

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
            const std::pair<std::uint32_t, int> parent = links.at(at, table->parent(at));
            link[0] = at != 0 ? 1 : 0;
            link[1] = parent.first;
            link[2] = static_cast<std::uint32_t>(parent.second);
            const ExactState held = table->state(at);
            std::memcpy(&link[3], &held, sizeof(ExactState));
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
    // Linked, then put in the order of the places: each list let go once read.
    std::vector<int> playerAt = starts(toPlayer);
    for (std::uint64_t i = 0; i < made; ++i) {
        const std::uint64_t kept = table->newRank(i);
        if (kept != StateTable::kNoRank) {
            const int player = static_cast<int>(kept & kProcessMask);
            linkParent(
                first + i,
                static_cast<std::uint32_t>(parentOf[static_cast<std::size_t>(playerAt[player]++)]),
                player);
        }
    }
    parentOf = std::vector<std::uint64_t>();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(live);
    std::vector<int> rangeAt = starts(toRange);
    for (std::uint64_t i = 0; i < made; ++i) {
        const std::uint64_t kept = table->newRank(i);
        if (kept != StateTable::kNoRank) {
            order.emplace_back(
                placeOf[static_cast<std::size_t>(rangeAt[rangeOf(kept >> kProcessBits)]++)],
                static_cast<std::uint32_t>(first + i));
        }
    }
    placeOf = std::vector<std::uint64_t>();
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

}  // namespace partitioned
