#include "check/holds.h"

#include "common/script.h"

#include <cmath>

const unsigned kInputs[kInputCount] = {0,
                                       kKeyLeft,
                                       kKeyRight,
                                       kKeyJump,
                                       kKeyLeft | kKeyJump,
                                       kKeyRight | kKeyJump,
                                       kKeySprint,
                                       kKeyLeft | kKeySprint,
                                       kKeyRight | kKeySprint,
                                       kKeyJump | kKeySprint,
                                       kKeyLeft | kKeyJump | kKeySprint,
                                       kKeyRight | kKeyJump | kKeySprint};

namespace {

// Inputs and how often a random script holds them, out of the weights' total: running,
// sprinting and jumping most, standing still, and now and then what a player rarely does
// (shift alone, both arrows, every key at once).
struct WeightedKeys {
    unsigned keys;
    unsigned weight;
};

constexpr WeightedKeys kKeyChoices[] = {
    {kKeyRight, 16},
    {kKeyLeft, 10},
    {kKeyRight | kKeySprint, 12},
    {kKeyLeft | kKeySprint, 7},
    {kKeyRight | kKeyJump, 10},
    {kKeyLeft | kKeyJump, 7},
    {kKeyRight | kKeyJump | kKeySprint, 9},
    {kKeyLeft | kKeyJump | kKeySprint, 5},
    {kKeyJump, 6},
    {0, 8},
    {kKeySprint, 2},
    {kKeyJump | kKeySprint, 2},
    {kKeyLeft | kKeyRight, 2},
    {kKeyLeft | kKeyRight | kKeyJump, 1},
    {kKeyLeft | kKeyRight | kKeySprint, 1},
    {kKeyLeft | kKeyRight | kKeyJump | kKeySprint, 2},
};

unsigned totalWeight() {
    unsigned total = 0;
    for (const WeightedKeys& choice : kKeyChoices) {
        total += choice.weight;
    }
    return total;
}

unsigned randomKeys(Rng& rng) {
    static const unsigned total = totalWeight();
    std::uint64_t pick = rng.below(total);
    for (const WeightedKeys& choice : kKeyChoices) {
        if (pick < choice.weight) {
            return choice.keys;
        }
        pick -= choice.weight;
    }
    return 0;
}

// A length spread evenly over its logarithm, from 1 to `longest`: as many holds of 1 to 10
// frames as of 10 to 100.
std::int64_t randomLength(Rng& rng, std::int64_t longest) {
    constexpr std::uint64_t kSteps = 1u << 20;
    const double share = static_cast<double>(rng.below(kSteps)) / kSteps;
    const auto length = static_cast<std::int64_t>(std::exp(share * std::log(longest + 1.0)));
    return length < 1 ? 1 : (length > longest ? longest : length);
}

}  // namespace

std::int64_t framesOf(const Holds& holds) {
    std::int64_t frames = 0;
    for (const Hold& hold : holds) {
        frames += hold.count;
    }
    return frames;
}

Holds firstFrames(const Holds& holds, std::int64_t frames) {
    Holds first;
    for (const Hold& hold : holds) {
        if (frames <= 0) {
            break;
        }
        const std::int64_t count = hold.count < frames ? hold.count : frames;
        first.push_back(Hold{count, hold.keys});
        frames -= count;
    }
    return first;
}

Holds joined(const Holds& holds) {
    Holds result;
    for (const Hold& hold : holds) {
        if (hold.count <= 0) {
            continue;
        }
        if (!result.empty() && result.back().keys == hold.keys) {
            result.back().count += hold.count;
        } else {
            result.push_back(hold);
        }
    }
    return result;
}

std::string holdLines(const Holds& holds) {
    std::string lines;
    for (const Hold& hold : holds) {
        lines += std::to_string(hold.count) + " " + keyNames(hold.keys) + "\n";
    }
    return lines;
}

Rng::Rng(std::uint64_t seed) : state(seed) {}

std::uint64_t Rng::next() {
    // splitmix64
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t Rng::below(std::uint64_t bound) {
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = ~std::uint64_t{0} - ~std::uint64_t{0} % bound;
    std::uint64_t value = next();
    while (value >= limit) {
        value = next();
    }
    return value % bound;
}

std::uint64_t runSeed(std::uint64_t seed, std::int64_t index) {
    Rng mixer(seed ^ (static_cast<std::uint64_t>(index) * 0xd1b54a32d192ed03ull));
    return mixer.next();
}

Holds randomHolds(Rng& rng, std::int64_t frames) {
    Holds holds;
    std::int64_t left = frames;
    while (left > 0) {
        const std::int64_t count = randomLength(rng, left);
        holds.push_back(Hold{count, randomKeys(rng)});
        left -= count;
    }
    return holds;
}
