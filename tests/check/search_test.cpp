// The search from sampled states against every input sequence played out one by one.

#include "check/search.h"
#include "check/judge.h"
#include "check/world.h"
#include "common/exact_state.h"
#include "common/script.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kDepth = 3;              // frames of every input
constexpr int kRoughGravity = 100000;  // pixels per second squared: breaks come early
constexpr unsigned kJudged = propertyBit(Property::kInside) | propertyBit(Property::kTunnel) |
                             propertyBit(Property::kGround) | propertyBit(Property::kCeiling);

using Key = std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

Key keyOf(const ExactState& s) {
    return Key{s.posX, s.posY, s.velXBits, s.velYBits, s.timerFlags};
}

// The states after these frames of these scripts: the spawn, the fall just before and after
// it lands (twice), a walk into the left pillar, and two frames before the push-back throws
// the player into the pillar and before it falls through the ground's left end.
std::vector<SearchStart> starts(const CheckSetup& setup) {
    const Holds scripts[] = {{},
                             {{4, 0}},
                             {{5, 0}},
                             {{5, 0}},
                             {{20, kKeyRight}},
                             {{21, kKeyLeft | kKeySprint}},
                             {{84, kKeyRight | kKeyJump | kKeySprint}}};
    std::vector<SearchStart> found;
    World world(setup.level, setup.start);
    std::int64_t run = 0;
    for (const Holds& holds : scripts) {
        world.restart();
        for (const Hold& hold : holds) {
            for (std::int64_t i = 0; i < hold.count; ++i) {
                world.step(hold.keys);
            }
        }
        found.push_back(SearchStart{
            Sample{snapshot(world.player, setup.level.spawn.x, setup.level.spawn.y), FallHistory{}},
            run++});
    }
    return found;
}

struct Brute {
    std::int64_t states = 0;  // distinct states played from, each first reached
    std::int64_t failed[kPropertyCount] = {};
    int shortest[kPropertyCount] = {};  // frames of the shortest breaking sequence, 0 for none
};

// Plays each of the 12^d sequences of d inputs, d up to kDepth, from each start on its own,
// frame by frame. A state counts where a sequence first reaches it (at its fewest frames), and
// a breaking frame counts once for each such state and input.
Brute everySequence(const CheckSetup& setup, const std::vector<SearchStart>& from) {
    Core core;
    core.unit = 40;
    StateStep step(core, setup.start);
    const SDL_Point spawn = setup.level.spawn;
    const FrameBounds anything{-1e30f, -1e30f, 1 << 30, 1 << 30};

    std::map<Key, int> depthOf;  // each state and the fewest frames it is reached in
    std::set<std::tuple<Key, unsigned, int>> breaks;  // from a state, an input, a property
    Brute brute;
    for (const SearchStart& start : from) {
        depthOf.emplace(keyOf(start.sample.state), 0);
    }
    for (int length = 1; length <= kDepth; ++length) {
        for (const SearchStart& start : from) {
            int sequences = 1;
            for (int i = 0; i < length; ++i) {
                sequences *= kInputCount;
            }
            for (int code = 0; code < sequences; ++code) {
                ExactState state = start.sample.state;
                int rest = code;
                for (int frame = 1; frame <= length; ++frame) {
                    const unsigned keys = kInputs[rest % kInputCount];
                    rest /= kInputCount;
                    const Key before = keyOf(state);
                    step.play(state, keys);
                    state = snapshot(step.player, spawn.x, spawn.y);
                    if (frame < length) {
                        continue;
                    }
                    depthOf.emplace(keyOf(state), frame);
                    if (depthOf.at(before) != frame - 1) {
                        continue;  // a state reached sooner another way
                    }
                    unsigned broken = brokenProperties(setup.level, setup.limits, anything,
                                                       factsOf(step.player), kJudged);
                    for (int p = 0; broken != 0; ++p, broken >>= 1) {
                        if ((broken & 1u) != 0) {
                            breaks.emplace(before, keys, p);
                            brute.shortest[p] = brute.shortest[p] == 0 ? frame : brute.shortest[p];
                        }
                    }
                }
            }
        }
    }
    for (const auto& [key, depth] : depthOf) {
        brute.states += depth < kDepth ? 1 : 0;
    }
    for (const auto& [key, keys, p] : breaks) {
        ++brute.failed[p];
    }
    return brute;
}

TEST(CheckSearch, AgreesWithEverySequencePlayedOut) {
    MotionParams rough;
    rough.gravity = kRoughGravity;
    const CheckSetup setup(levelOneForCheck(), rough, kJudged);
    const std::vector<SearchStart> from = starts(setup);
    const Brute brute = everySequence(setup, from);
    std::vector<std::unique_ptr<Judge>> judges(3);
    const SearchResult search = searchFromStarts(setup, from, kDepth, 3, judges);

    EXPECT_EQ(search.states, brute.states);
    Judge judge(setup);
    int broken = 0;
    for (int p = 0; p < kPropertyCount; ++p) {
        if ((kJudged & (1u << p)) == 0) {
            continue;
        }
        const std::string name(propertyName(static_cast<Property>(p)));
        EXPECT_EQ(search.failed[p], brute.failed[p]) << name;
        EXPECT_EQ(framesOf(search.failingInputs[p]), brute.shortest[p]) << name;
        if (brute.shortest[p] == 0) {
            continue;
        }
        ++broken;
    }
    EXPECT_GE(broken, 1) << "the case breaks something";
}

}  // namespace
