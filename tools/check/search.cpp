#include "check/search.h"

#include "check/parallel.h"

#include <algorithm>
#include <numeric>
#include <tuple>

constexpr std::int64_t kSearchBlock = 256;  // states a thread takes at a time

namespace {

// A state of the search: where it came from in the frame before and by which input.
struct Node {
    Sample sample;
    std::uint64_t hash;
    std::int64_t from;  // the node's index in the frame before, or its run in the first frame
    int input;          // index into kInputs; -1 for a start
};

auto orderOf(const Node& node) {
    const ExactState& s = node.sample.state;
    return std::make_tuple(node.hash, s.posX, s.posY, s.velXBits, s.velYBits, s.timerFlags);
}

// Sorts by state, keeps the first of each state in the search's order, then restores that order.
void keepFirstOfEachState(std::vector<Node>& nodes) {
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return std::make_tuple(orderOf(a), a.from, a.input) <
               std::make_tuple(orderOf(b), b.from, b.input);
    });
    nodes.erase(std::unique(nodes.begin(), nodes.end(),
                            [](const Node& a, const Node& b) { return orderOf(a) == orderOf(b); }),
                nodes.end());
}

void sortBySearchOrder(std::vector<Node>& nodes) {
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return std::make_tuple(a.from, a.input) < std::make_tuple(b.from, b.input);
    });
}

// The places of the nodes in the order of their states, to look states up in.
std::vector<std::uint32_t> byState(const std::vector<Node>& nodes) {
    std::vector<std::uint32_t> order(nodes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return orderOf(nodes[a]) < orderOf(nodes[b]);
    });
    return order;
}

// Whether the node's state is among `nodes`, whose places in state order are `order`.
bool seenBefore(const std::vector<Node>& nodes, const std::vector<std::uint32_t>& order,
                const Node& node) {
    const auto key = orderOf(node);
    const auto at = std::lower_bound(
        order.begin(), order.end(), key,
        [&](std::uint32_t a, const decltype(key)& b) { return orderOf(nodes[a]) < b; });
    return at != order.end() && orderOf(nodes[*at]) == key;
}

// What one thread found in the frames it expanded.
struct Tally {
    std::int64_t frames = 0;
    std::int64_t failed[kPropertyCount] = {};
    std::int64_t first[kPropertyCount];  // node index * kInputCount + input, or -1
    std::vector<Node> next;
};

}  // namespace

SearchResult searchFromStarts(const CheckSetup& setup, std::vector<SearchStart> starts, int depth,
                              int threads, std::vector<std::unique_ptr<Judge>>& judges,
                              std::atomic<std::int64_t>* framesDone,
                              const std::atomic<bool>* stop) {
    const auto stopped = [&] { return stop != nullptr && *stop; };
    SearchResult result;
    std::fill(std::begin(result.failingRun), std::end(result.failingRun), -1);
    const unsigned wanted = setup.wanted & ~propertyBit(Property::kRewind);

    std::vector<std::vector<Node>> frames(1);  // frames[d]: the states d frames from a start
    for (const SearchStart& start : starts) {
        frames[0].push_back(Node{start.sample, stateHash(start.sample.state), start.run, -1});
    }
    keepFirstOfEachState(frames[0]);
    sortBySearchOrder(frames[0]);
    std::vector<std::vector<std::uint32_t>> seen{byState(frames[0])};  // each frame's, by state
    result.states = static_cast<std::int64_t>(frames[0].size());

    for (int d = 1; d <= depth && !frames.back().empty() && !stopped(); ++d) {
        const std::vector<Node>& from = frames.back();
        const bool last = d == depth;
        std::vector<Tally> tallies(static_cast<std::size_t>(threads));
        for (Tally& tally : tallies) {
            std::fill(std::begin(tally.first), std::end(tally.first), -1);
        }
        inParallel(
            threads, static_cast<std::int64_t>(from.size()), kSearchBlock,
            [&](int thread, std::int64_t begin, std::int64_t end) {
                if (!judges[thread]) {
                    judges[thread] = std::make_unique<Judge>(setup);
                }
                Tally& tally = tallies[static_cast<std::size_t>(thread)];
                if (stopped()) {
                    return;
                }
                if (framesDone != nullptr) {
                    *framesDone += (end - begin) * kInputCount;
                }
                for (std::int64_t i = begin; i < end; ++i) {
                    for (int input = 0; input < kInputCount; ++input) {
                        Node next{};
                        unsigned broken =
                            judges[thread]->expand(from[static_cast<std::size_t>(i)].sample,
                                                   kInputs[input], wanted, next.sample);
                        ++tally.frames;
                        const std::int64_t code = i * kInputCount + input;
                        for (int p = 0; broken != 0; ++p, broken >>= 1) {
                            if ((broken & 1u) != 0) {
                                ++tally.failed[p];
                                if (tally.first[p] < 0 || code < tally.first[p]) {
                                    tally.first[p] = code;
                                }
                            }
                        }
                        if (!last) {
                            next.hash = stateHash(next.sample.state);
                            next.from = i;
                            next.input = input;
                            tally.next.push_back(next);
                        }
                    }
                }
            },
            stop);

        std::vector<Node> reached;
        std::int64_t first[kPropertyCount];
        std::fill(std::begin(first), std::end(first), -1);
        for (Tally& tally : tallies) {
            for (int p = 0; p < kPropertyCount; ++p) {
                result.frames[p] += (wanted & (1u << p)) != 0 ? tally.frames : 0;
                result.failed[p] += tally.failed[p];
                if (tally.first[p] >= 0 && (first[p] < 0 || tally.first[p] < first[p])) {
                    first[p] = tally.first[p];
                }
            }
            reached.insert(reached.end(), tally.next.begin(), tally.next.end());
            tally.next.clear();
            tally.next.shrink_to_fit();
        }
        for (int p = 0; p < kPropertyCount; ++p) {
            if (first[p] < 0 || result.failingRun[p] >= 0) {
                continue;
            }
            // Back from the failing frame to the start it came from.
            Holds inputs{Hold{1, kInputs[first[p] % kInputCount]}};
            std::int64_t at = first[p] / kInputCount;
            for (std::size_t back = frames.size() - 1; back > 0; --back) {
                const Node& node = frames[back][static_cast<std::size_t>(at)];
                inputs.insert(inputs.begin(), Hold{1, kInputs[node.input]});
                at = node.from;
            }
            result.failingRun[p] = frames[0][static_cast<std::size_t>(at)].from;
            result.failingInputs[p] = joined(inputs);
        }
        if (last) {
            break;
        }
        keepFirstOfEachState(reached);
        reached.erase(std::remove_if(reached.begin(), reached.end(),
                                     [&](const Node& node) {
                                         for (std::size_t e = 0; e < seen.size(); ++e) {
                                             if (seenBefore(frames[e], seen[e], node)) {
                                                 return true;
                                             }
                                         }
                                         return false;
                                     }),
                      reached.end());
        sortBySearchOrder(reached);
        seen.push_back(byState(reached));
        result.states += static_cast<std::int64_t>(reached.size());
        frames.push_back(std::move(reached));
    }
    return result;
}
