#include "solve/beam.h"

#include "common/csv.h"
#include "level.h"
#include "player.h"
#include "solve/lower_bound.h"
#include "solve/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

constexpr std::uint32_t kBeamChunk = 64;  // states a thread takes at a time
constexpr std::chrono::milliseconds kBeamTick(1000);
constexpr int kLinkInputBits = 4;  // a kept state's link: its parent's place, then its input

namespace {

// One input played from one state of the beam; its rank is the parent's place times the
// inputs plus the input, the order of the first script to reach it.
struct Child {
    ExactState state;
    double score;
    bool kept;
};

// Pixels still apart, 0 where the spans meet.
double gap(double apart) {
    return std::max(0.0, apart);
}

class Beam {
  public:
    Beam(const SearchSetup& setup, Workers& workers,
         const std::function<void(const BeamProgress&)>& progress)
        : setup(setup), workers(workers), progress(progress) {
        for (int i = 0; i < workers.count(); ++i) {
            steps.push_back(
                std::make_unique<StateStep>(*setup.core, *setup.level, *setup.prototype));
        }
    }

    // The first script of the fewest frames the pass reaches the goal in, within `limit`.
    GoalAnswer pass(std::size_t goal, std::uint32_t width, int limit, int best) {
        at = BeamProgress{goal, width, 0, best};
        std::uint64_t linkBytes = 0;
        const Goal& target = setup.goals[goal];
        std::vector<ExactState> beam{setup.start};
        std::vector<std::vector<std::uint32_t>> links;
        const std::int64_t firstFrame = setup.startFrame;
        for (int frame = 1; frame <= limit && !beam.empty() && !stopped(); ++frame) {
            at.frame = frame;
            const std::uint32_t count = static_cast<std::uint32_t>(beam.size());
            children.resize(std::size_t{count} * kSearchInputCount);
            std::atomic<std::uint32_t> next{0};
            std::atomic<std::uint64_t> hit{~std::uint64_t{0}};
            workers.run(
                [&](int thread) {
                    StateStep& step = *steps[static_cast<std::size_t>(thread)];
                    while (!stopped()) {
                        const std::uint32_t begin = next.fetch_add(kBeamChunk);
                        if (begin >= count) {
                            return;
                        }
                        for (std::uint32_t place = begin;
                             place < std::min(count, begin + kBeamChunk); ++place) {
                            for (int input = 0; input < kSearchInputCount; ++input) {
                                // As in the proof: a stop is heard within the frame played.
                                if (stopped()) {
                                    return;
                                }
                                const std::uint64_t rank =
                                    std::uint64_t{place} * kSearchInputCount +
                                    static_cast<unsigned>(input);
                                Child& child = children[rank];
                                const unsigned keys = kSearchInputs[input];
                                step.play(beam[place], keys);
                                child.state = snapshot(step.player, setup.level->spawn());
                                child.kept = false;
                                const FrameRow row =
                                    frameRow(firstFrame + frame, keys, step.player, step.camera);
                                if (goalHolds(target, row)) {
                                    std::uint64_t seen = hit.load();
                                    while (rank < seen && !hit.compare_exchange_weak(seen, rank)) {
                                    }
                                } else if (frame < limit &&
                                           frame + framesNeeded(target, child.state,
                                                                setup.prototype->motion,
                                                                setup.position) <=
                                               limit) {
                                    child.kept = true;
                                    child.score =
                                        framesEstimate(target, child.state, *setup.prototype);
                                }
                            }
                        }
                    }
                },
                [this] {
                    if (progress) {
                        progress(at);
                    }
                },
                kBeamTick);
            if (hit.load() != ~std::uint64_t{0}) {
                return answer(links, hit.load());
            }
            links.push_back(select(width, beam));
            linkBytes += links.back().size() * sizeof(std::uint32_t);
            if (fixedBytes(width) + linkBytes > setup.maxBytes) {
                break;
            }
        }
        return GoalAnswer{};
    }

    // The memory a pass of that width takes besides its links: its children, and their table
    // and ranks while they are chosen from.
    static std::uint64_t fixedBytes(std::uint32_t width) {
        return std::uint64_t{width} * kSearchInputCount *
               (sizeof(Child) + 3 * sizeof(std::uint32_t));
    }

  private:
    const SearchSetup& setup;
    Workers& workers;
    const std::function<void(const BeamProgress&)>& progress;
    std::vector<std::unique_ptr<StateStep>> steps;
    std::vector<Child> children;
    BeamProgress at{};

    bool stopped() const {
        return setup.stop != nullptr && setup.stop->load(std::memory_order_relaxed);
    }

    // Keeps the `width` best children, each state once with its lowest rank, as the next beam
    // in rank order; returns each kept state's link to its parent.
    std::vector<std::uint32_t> select(std::uint32_t width, std::vector<ExactState>& beam) {
        std::vector<std::uint32_t> ranks;
        std::size_t slotCount = 16;
        while (slotCount < children.size() * 2) {
            slotCount *= 2;
        }
        std::vector<std::uint32_t> slots(slotCount, 0);  // rank + 1, 0 for none
        for (std::uint32_t rank = 0; rank < children.size(); ++rank) {
            if (!children[rank].kept) {
                continue;
            }
            std::size_t slot = stateHash(children[rank].state) & (slotCount - 1);
            while (slots[slot] != 0 && children[slots[slot] - 1].state != children[rank].state) {
                slot = (slot + 1) & (slotCount - 1);
            }
            if (slots[slot] == 0) {
                slots[slot] = rank + 1;
                ranks.push_back(rank);
            }
        }
        const auto better = [this](std::uint32_t a, std::uint32_t b) {
            return children[a].score < children[b].score ||
                   (children[a].score == children[b].score && a < b);
        };
        if (ranks.size() > width) {
            std::nth_element(ranks.begin(), ranks.begin() + width, ranks.end(), better);
            ranks.resize(width);
            std::sort(ranks.begin(), ranks.end());
        }
        beam.clear();
        std::vector<std::uint32_t> links;
        for (const std::uint32_t rank : ranks) {
            beam.push_back(children[rank].state);
            links.push_back((rank / kSearchInputCount) << kLinkInputBits |
                            rank % kSearchInputCount);
        }
        return links;
    }

    GoalAnswer answer(const std::vector<std::vector<std::uint32_t>>& links,
                      std::uint64_t rank) const {
        GoalAnswer found;
        found.found = true;
        found.keys.push_back(kSearchInputs[rank % kSearchInputCount]);
        std::uint32_t place = static_cast<std::uint32_t>(rank / kSearchInputCount);
        for (std::size_t frame = links.size(); frame-- > 0;) {
            const std::uint32_t link = links[frame][place];
            found.keys.push_back(kSearchInputs[link & ((1u << kLinkInputBits) - 1)]);
            place = link >> kLinkInputBits;
        }
        std::reverse(found.keys.begin(), found.keys.end());
        return found;
    }
};

}  // namespace

std::vector<GoalAnswer> beamSearch(
    const SearchSetup& setup,
    const std::function<void(std::size_t goal, const GoalAnswer& answer)>& found,
    const std::function<void(const BeamProgress&)>& progress) {
    Workers workers(setup.threads);
    Beam beam(setup, workers, progress);
    std::vector<GoalAnswer> answers(setup.goals.size());
    for (std::size_t g = 0; g < setup.goals.size(); ++g) {
        for (const std::uint32_t width : kBeamWidths) {
            const int best = static_cast<int>(answers[g].keys.size());
            const int limit = answers[g].found ? best - 1 : setup.maxFrames;
            if (limit < 1 || Beam::fixedBytes(width) > setup.maxBytes ||
                std::uint64_t{width} * kSearchInputCount * limit > kBeamPlayBudget) {
                break;
            }
            const GoalAnswer shorter = beam.pass(g, width, limit, best);
            if (!shorter.found) {
                if (!answers[g].found) {
                    break;  // a wider beam is not tried where a narrow one found nothing
                }
                continue;
            }
            answers[g] = shorter;
            if (found) {
                found(g, shorter);
            }
        }
        if (setup.stop != nullptr && setup.stop->load()) {
            break;
        }
    }
    return answers;
}

double framesEstimate(const Goal& goal, const ExactState& state, const Player& prototype) {
    const MotionParams& motion = prototype.motion;
    const double step = std::fabs(static_cast<double>(motion.timeStep));
    const double across = std::max(1.0, std::max(motion.topSpeed, motion.poweredTopSpeed) * step *
                                            std::max(1.0f, std::fabs(motion.sprintMultiplier)));
    const double down = std::max(
        1.0, std::max(std::abs(motion.jumpSpeed), std::abs(motion.poweredJumpSpeed)) * step);
    static const int posX = goalFieldIndex("posX");
    static const int posY = goalFieldIndex("posY");
    const double x = state.posX;
    const double y = state.posY;
    const double w = prototype.width;
    const double h = prototype.height;
    double estimate = framesNeeded(goal, state, motion);
    for (const GoalCondition& condition : goal.conditions) {
        double dx = 0;
        double dy = 0;
        const SDL_Rect& box = condition.box;
        // A switch, not a column of the goal's table: each gap reads this search's own speeds
        // and box, and with no default a new kind fails the build here until it has its gap.
        switch (condition.kind) {
            case GoalCondition::Kind::kCompare:
                if (condition.field == posX || condition.field == posY) {
                    const double at = condition.field == posX ? x : y;
                    const double c = condition.number;
                    double apart = raisesTo(condition.op) ? c - at : 0;
                    apart = std::max(apart, lowersTo(condition.op) ? at - c : 0);
                    (condition.field == posX ? dx : dy) = gap(apart);
                }
                break;
            case GoalCondition::Kind::kTouch:
                dx = gap(std::max(box.x - (x + w), x - (box.x + box.w)));
                dy = gap(std::max(box.y - (y + h), y - (box.y + box.h)));
                break;
            case GoalCondition::Kind::kStand:
                dx = gap(std::max(box.x - (x + w) + 1, x - (box.x + box.w) + 1));
                dy = std::fabs(y - (box.y - h));
                break;
            case GoalCondition::Kind::kInside:
                dx = gap(std::max(box.x - x, x + w - (box.x + box.w)));
                dy = gap(std::max(box.y - y, y + h - (box.y + box.h)));
                break;
        }
        estimate = std::max(estimate, std::max(dx / across, dy / down));
    }
    return estimate;
}
