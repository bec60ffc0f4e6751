#include "solve/search.h"

#include "common/csv.h"
#include "level.h"
#include "player.h"
#include "solve/lower_bound.h"
#include "solve/position_invariant.h"
#include "solve/search_partition.h"
#include "solve/state_table.h"
#include "solve/workers.h"

#include <algorithm>
#include <chrono>
#include <memory>

constexpr std::uint32_t kChunkParents = 64;              // states a thread takes at a time
constexpr std::uint64_t kRoundParents = 1u << 18;        // states played between two checks of room
constexpr std::uint64_t kFewestRoundParents = 1u << 12;  // a round short of room plays these
constexpr std::chrono::milliseconds kProgressPeriod(1000);

namespace {

using Clock = std::chrono::steady_clock;

// Whether every state within the frames fits a packed record. A frame moves the player by the
// motion's step, within the ranges motionRanges gives, and its collisions then move it back
// towards where the frame began or on to a block's face (the push-back along the frame's
// displacement, the snaps to a face or a pixel short of it); so posX and posY stay within the
// start and the blocks' faces widened by a step a frame. The timer is set only to the
// power-up's frames, and falls.
bool packable(const SearchSetup& setup) {
    const Player& player = *setup.prototype;
    position_invariant::Ranges ranges{};
    if (!setup.packStates ||
        !position_invariant::motionRanges(player.motion, setup.start, setup.maxFrames, ranges)) {
        return false;
    }
    std::int64_t low = std::min(setup.start.posX, setup.start.posY);
    std::int64_t high = std::max(setup.start.posX, setup.start.posY);
    for (const SDL_Rect& box : position_invariant::blocksOf(*setup.level)) {
        low = std::min(
            {low, std::int64_t{box.x} - player.width, std::int64_t{box.y} - player.height});
        high = std::max({high, std::int64_t{box.x} + box.w + 1, std::int64_t{box.y} + box.h + 1});
    }
    const std::int64_t step = std::max({ranges.across, ranges.up, ranges.down}) + 1;
    const std::int64_t reach = step * (std::int64_t{setup.maxFrames} + 1);
    const std::int64_t timer =
        std::max<std::int64_t>(powerTimerOf(setup.start), player.motion.powerupFrames);
    return timer < (std::int64_t{1} << (16 - kTimerShift)) &&
           StateTable::fitsPacked(low - reach, high + reach,
                                  static_cast<std::uint32_t>(timer << kTimerShift) | 7u);
}

class Search {
  public:
    explicit Search(const SearchSetup& setup)
        : setup(setup),
          table(setup.maxBytes, setup.start, packable(setup)),
          workers(setup.threads),
          started(Clock::now()),
          best(setup.goals.size()) {
        for (int i = 0; i < workers.count(); ++i) {
            steps.push_back(
                std::make_unique<StateStep>(*setup.core, *setup.level, *setup.prototype));
        }
        result.answers.resize(setup.goals.size());
        if (setup.partition != nullptr) {
            setup.partition->begin(table);
        }
    }

    SearchResult run() {
        result.end = SearchEnd::kBound;
        for (int frame = 1; frame <= setup.maxFrames; ++frame) {
            if (!playLevel(frame)) {
                break;
            }
            result.proven = frame;
            if (unresolved() == 0) {
                result.end = SearchEnd::kAllFound;
                break;
            }
            if (frame == setup.maxFrames) {
                break;
            }
            if (!finishLevel()) {
                result.end = SearchEnd::kMemory;
                break;
            }
            if (frontierTotal() == 0) {
                // With states dropped by the bound, none left means none reaches a goal in
                // time, not that every reachable state was tried.
                const bool anyDropped = dropped.value.load();
                if (setup.partition != nullptr ? setup.partition->any(anyDropped) : anyDropped) {
                    result.proven = setup.maxFrames;
                } else {
                    result.end = SearchEnd::kExhausted;
                }
                break;
            }
        }
        // The states of a level left unfinished are not counted: which of them a level that
        // reaches every goal keeps depends on the threads' timing.
        result.states = setup.partition != nullptr ? setup.partition->storedTotal() : table.size();
        result.played = played.value.load();
        result.seconds = elapsed();
        result.peakBytes = table.peakBytes();
        result.shortProcess = setup.partition != nullptr ? setup.partition->shortProcess() : -1;
        return result;
    }

  private:
    const SearchSetup& setup;
    StateTable table;
    Workers workers;
    std::vector<std::unique_ptr<StateStep>> steps;
    Clock::time_point started;
    // What the threads write as they go, each on a cache line of its own, away from what they
    // only read.
    struct alignas(64) Rank {
        std::atomic<std::uint64_t> value{StateTable::kNoRank};
    };
    std::vector<Rank> best;  // per goal, the lowest rank reaching it in this frame
    struct alignas(64) Count {
        std::atomic<std::uint64_t> value{0};
    } played;
    struct alignas(64) Flag {
        std::atomic<bool> value{false};
    } dropped;  // whether the bound has dropped a state
    SearchResult result;
    int currentFrame = 0;

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

    int unresolved() const {
        int count = 0;
        for (const GoalAnswer& answer : result.answers) {
            count += answer.found ? 0 : 1;
        }
        return count;
    }

    void tick() {
        if (!setup.progress) {
            return;
        }
        SearchProgress at{currentFrame, table.size() + table.newCount(), played.value.load(),
                          elapsed(), table.bytes()};
        if (setup.partition != nullptr) {
            setup.partition->progress(at.states, at.bytes, at.slowest);
            at.processes = setup.partition->processes();
        }
        setup.progress(at);
    }

    bool finishLevel() {
        return setup.partition != nullptr ? setup.partition->finishLevel(kSearchInputCount, workers)
                                          : table.finishLevel(kSearchInputCount, workers);
    }

    std::uint64_t frontierTotal() {
        return setup.partition != nullptr ? setup.partition->frontierTotal() : table.frontierSize();
    }

    int framesFor(std::size_t goal) const {
        return goal < setup.goalFrames.size() && setup.goalFrames[goal] != 0
                   ? std::min(setup.goalFrames[goal], setup.maxFrames)
                   : setup.maxFrames;
    }

    bool stopped() const {
        return setup.stop != nullptr && setup.stop->load(std::memory_order_relaxed);
    }

    // Plays every input from every state of the frontier, the states `frame - 1` frames from
    // the start, checking the goals and keeping the new states unless this is the last frame.
    // False when the search ends within it.
    bool playLevel(int frame) {
        const std::uint32_t end = table.frontierSize();
        currentFrame = frame;
        for (Rank& rank : best) {
            rank.value.store(StateTable::kNoRank);
        }
        const bool keeps = frame < setup.maxFrames;
        SearchPartition* const partition = setup.partition;
        std::uint32_t next = 0;
        // Spread over processes, each plays its rounds until every one has none left.
        bool more = true;
        while (partition != nullptr ? more : next < end) {
            // A round plays as many states as the hash table has room for, were every input to
            // give a new state, so that the table grows with what is stored, not with that.
            const std::uint64_t spares = static_cast<std::uint64_t>(workers.count());
            const std::uint64_t room = table.room() > spares ? table.room() - spares : 0;
            std::uint64_t parents =
                std::min<std::uint64_t>({end - next, kRoundParents,
                                         std::max(kFewestRoundParents, room / kSearchInputCount)});
            if (partition != nullptr) {
                parents = std::min(parents, partition->roundParents());
            }
            bool shortOfMemory = false;
            while (keeps && parents > 0 &&
                   !table.makeRoom(parents * kSearchInputCount + workers.count(), workers)) {
                parents /= 2;
                shortOfMemory = parents == 0;
            }
            if (parents > 0) {
                playRound(frame, next, next + static_cast<std::uint32_t>(parents), keeps);
                next += static_cast<std::uint32_t>(parents);
            }
            using RoundEnd = SearchPartition::RoundEnd;
            const RoundEnd ends =
                partition != nullptr
                    ? partition->endRound(next < end, end == 0 ? 1.0 : double(next) / end,
                                          shortOfMemory, stopped(), workers)
                    : (shortOfMemory ? RoundEnd::kShortOfMemory
                       : stopped()   ? RoundEnd::kStopped
                                     : RoundEnd::kGoOn);
            if (ends == RoundEnd::kShortOfMemory) {
                result.end = SearchEnd::kMemory;
                return false;
            }
            if (ends == RoundEnd::kStopped) {
                result.end = SearchEnd::kStopped;
                return false;
            }
            more = ends == RoundEnd::kGoOn;
        }
        if (partition != nullptr) {
            std::vector<std::uint64_t> ranks;
            for (const Rank& rank : best) {
                ranks.push_back(rank.value.load());
            }
            partition->lowest(ranks);
            for (std::size_t g = 0; g < best.size(); ++g) {
                best[g].value.store(ranks[g]);
            }
        }
        for (std::size_t g = 0; g < best.size(); ++g) {
            const std::uint64_t rank = best[g].value.load();
            if (!result.answers[g].found && rank != StateTable::kNoRank) {
                result.answers[g].found = true;
                result.answers[g].keys = path(
                    partition != nullptr ? partition->chain(rank, kSearchInputCount)
                                         : chain(table.frontierIndex(static_cast<std::uint32_t>(
                                               rank / kSearchInputCount))),
                    static_cast<unsigned>(rank % kSearchInputCount));
            }
        }
        return true;
    }

    // Whether every goal still open has been reached in this frame: nothing more need be kept.
    bool allReachedNow() const {
        for (std::size_t g = 0; g < best.size(); ++g) {
            if (!result.answers[g].found &&
                best[g].value.load(std::memory_order_relaxed) == StateTable::kNoRank) {
                return false;
            }
        }
        return true;
    }

    // Plays the frontier's states at places [begin, end).
    void playRound(int frame, std::uint32_t begin, std::uint32_t end, bool keeps) {
        std::atomic<std::uint32_t> nextChunk{begin};
        workers.run(
            [&](int thread) {
                StateStep& step = *steps[static_cast<std::size_t>(thread)];
                StateTable::Spare spare;
                while (!stopped()) {
                    const std::uint32_t chunk =
                        nextChunk.fetch_add(kChunkParents, std::memory_order_relaxed);
                    if (chunk >= end) {
                        break;
                    }
                    const std::uint32_t chunkEnd = std::min(end, chunk + kChunkParents);
                    playChunk(thread, step, spare, frame, chunk, chunkEnd, keeps);
                    played.value.fetch_add(std::uint64_t{chunkEnd - chunk} * kSearchInputCount,
                                           std::memory_order_relaxed);
                }
                table.release(spare);
            },
            [this] { tick(); }, kProgressPeriod);
    }

    void playChunk(int thread, StateStep& step, StateTable::Spare& spare, int frame,
                   std::uint32_t begin, std::uint32_t end, bool keeps) {
        const std::int64_t frameNumber = setup.startFrame + frame;
        const MotionParams& motion = setup.prototype->motion;
        for (std::uint32_t place = begin; place < end; ++place) {
            const ExactState from = table.state(table.frontierIndex(place));
            const std::uint64_t first =
                setup.partition != nullptr ? setup.partition->place(place) : place;
            for (int input = 0; input < kSearchInputCount; ++input) {
                // A frame of a level with many objects, or a state with many goals, can take
                // long: a stop is heard after the frame being played, not the chunk.
                if (stopped()) {
                    return;
                }
                const std::uint64_t rank = first * kSearchInputCount + static_cast<unsigned>(input);
                const unsigned keys = kSearchInputs[input];
                step.play(from, keys);
                const FrameRow row = frameRow(frameNumber, keys, step.player, step.camera);
                const ExactState reached = snapshot(step.player, setup.level->spawn());
                bool useful = false;
                for (std::size_t g = 0; g < best.size(); ++g) {
                    if (result.answers[g].found) {
                        continue;
                    }
                    const Goal& goal = setup.goals[g];
                    if (goalHolds(goal, row)) {
                        std::uint64_t seen = best[g].value.load(std::memory_order_relaxed);
                        while (rank < seen && !best[g].value.compare_exchange_weak(seen, rank)) {
                        }
                    } else if (keeps && !useful) {
                        useful = !setup.prune ||
                                 frame + framesNeeded(goal, reached, motion, setup.position) <=
                                     framesFor(g);
                    }
                }
                if (useful && !allReachedNow()) {
                    if (setup.partition != nullptr) {
                        setup.partition->keep(thread, reached, rank, spare);
                    } else {
                        table.insert(reached, rank, spare);
                    }
                } else if (keeps && !useful && setup.prune) {
                    dropped.value.store(true, std::memory_order_relaxed);
                }
            }
        }
    }

    // The states from the start to the stored state `at`, the start first.
    std::vector<ExactState> chain(std::uint32_t at) const {
        std::vector<ExactState> states{table.state(at)};
        for (; at != 0; at = table.parent(at)) {
            states.push_back(table.state(table.parent(at)));
        }
        std::reverse(states.begin(), states.end());
        return states;
    }

    // The inputs along `states`, then `input`. A state's input is the first that plays its
    // parent into it: of the pairs that reached it, the one kept has the lowest rank.
    std::vector<unsigned> path(const std::vector<ExactState>& states, unsigned input) {
        std::vector<unsigned> keys;
        StateStep& step = *steps.front();
        for (std::size_t i = 1; i < states.size(); ++i) {
            int tried = 0;
            for (; tried + 1 < kSearchInputCount; ++tried) {
                step.play(states[i - 1], kSearchInputs[tried]);
                if (snapshot(step.player, setup.level->spawn()) == states[i]) {
                    break;
                }
            }
            keys.push_back(kSearchInputs[tried]);
        }
        keys.push_back(kSearchInputs[input]);
        return keys;
    }
};

}  // namespace

SearchResult search(const SearchSetup& setup) {
    Search search(setup);
    return search.run();
}
