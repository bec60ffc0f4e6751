#include "check/judge.h"

#include "common/script.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// What the strange player plays before it is rewound into: a fall, a sprint jump and a run in
// the air, so that its fields hold values of their own.
const Holds kStrangePast = {{60, 0}, {1, kKeyRight | kKeyJump | kKeySprint}, {20, kKeyRight}};

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The comma-separated fields of a CSV row.
std::vector<std::string_view> csvFields(const char* row) {
    std::vector<std::string_view> fields;
    std::string_view rest(row);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
        rest.remove_suffix(1);
    }
    std::size_t comma = rest.find(',');
    while (comma != std::string_view::npos) {
        fields.push_back(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
        comma = rest.find(',');
    }
    fields.push_back(rest);
    return fields;
}

bool sameRow(const FrameRow& a, const FrameRow& b) {
    return a.frame == b.frame && a.keys == b.keys && a.posX == b.posX && a.posY == b.posY &&
           sameBits(a.velX, b.velX) && sameBits(a.velY, b.velY) && a.onGround == b.onGround &&
           a.hitCeiling == b.hitCeiling && a.sprinting == b.sprinting &&
           a.sprintJump == b.sprintJump && a.powerTimer == b.powerTimer && a.cameraX == b.cameraX;
}

// Calls `each(frame, keys)` for every frame of the script, in order, until it returns false.
template <typename Each>
void forEachFrame(const Holds& holds, Each each) {
    std::int64_t frame = 0;
    for (const Hold& hold : holds) {
        for (std::int64_t i = 0; i < hold.count; ++i) {
            if (!each(++frame, hold.keys)) {
                return;
            }
        }
    }
}

}  // namespace

CheckSetup::CheckSetup(CheckLevel level, const MotionParams& motion, unsigned wanted,
                       StateKeeping keeping)
    : level(std::move(level)),
      motion(motion),
      limits(limitsOf(motion)),
      wanted(wanted),
      keeping(keeping),
      start(startingPlayer(motion)) {}

Judge::Judge(const CheckSetup& setup)
    : setup(setup),
      world(setup.level, setup.start),
      other(setup.level, setup.start),
      strange(setup.start),
      strangeCamera(0, 0) {
    forEachFrame(kStrangePast, [this](std::int64_t, unsigned keys) {
        other.step(keys);
        return true;
    });
    strange = other.player;
    strangeCamera = other.camera;
}

void Judge::playFrom(const Holds& holds, unsigned wanted, FirstBreaks& breaks,
                     std::int64_t keepAfter, ExactState* kept, std::int64_t sampleAfter,
                     Sample* sample) {
    world.restart();
    FallHistory history;
    unsigned open = wanted;
    const auto keep = [&](std::int64_t frame) {
        if (frame == keepAfter) {
            *kept = setup.keeping.capture(world.player, setup.level.spawn.x, setup.level.spawn.y);
        }
        if (frame == sampleAfter) {
            *sample =
                Sample{snapshot(world.player, setup.level.spawn.x, setup.level.spawn.y), history};
        }
    };
    keep(0);
    forEachFrame(holds, [&](std::int64_t frame, unsigned keys) {
        world.step(keys);
        const FrameFacts facts = factsOf(world.player);
        const FrameBounds bounds = boundsOf(setup.limits, history);
        unsigned broken = brokenProperties(setup.level, setup.limits, bounds, facts, open);
        history = historyAfter(bounds, history, facts);
        for (int p = 0; broken != 0; ++p, broken >>= 1) {
            if ((broken & 1u) != 0) {
                breaks.frame[p] = frame;
                open &= ~(1u << p);
            }
        }
        if (keepAfter >= 0 && frame > keepAfter) {
            rows.push_back(frameRow(frame, keys, world.player, world.camera));
        }
        keep(frame);
        return true;
    });
}

std::int64_t Judge::replayAfter(const Holds& holds, const ExactState& state, std::int64_t after,
                                std::int64_t last) {
    other.player = strange;
    other.camera = strangeCamera;
    setup.keeping.restore(other.player, state);
    std::int64_t differs = 0;
    forEachFrame(holds, [&](std::int64_t frame, unsigned keys) {
        if (frame > last) {
            return false;
        }
        if (frame <= after) {
            return true;
        }
        other.step(keys);
        const FrameRow& expected = rows[static_cast<std::size_t>(frame - rowsFrom)];
        if (!sameRow(frameRow(frame, keys, other.player, other.camera), expected)) {
            differs = frame;
            return false;
        }
        return true;
    });
    return differs;
}

void Judge::play(const Holds& holds, std::int64_t rewindAfter, FirstBreaks& breaks,
                 std::int64_t sampleAfter, Sample* sample) {
    breaks = FirstBreaks{};
    const bool rewinds = (setup.wanted & propertyBit(Property::kRewind)) != 0 && rewindAfter >= 0 &&
                         rewindAfter < framesOf(holds);
    rows.clear();
    rowsFrom = rewindAfter + 1;
    ExactState kept{};
    playFrom(holds, setup.wanted, breaks, rewinds ? rewindAfter : -1, &kept, sampleAfter, sample);
    if (rewinds) {
        breaks.frame[static_cast<int>(Property::kRewind)] =
            replayAfter(holds, kept, rewindAfter, framesOf(holds));
    }
}

std::int64_t Judge::firstBreak(const Holds& holds, Property property) {
    const int p = static_cast<int>(property);
    if (property != Property::kRewind) {
        FirstBreaks breaks;
        playFrom(holds, propertyBit(property), breaks, -1, nullptr, -1, nullptr);
        return breaks.frame[p];
    }
    playKeepingEveryState(holds);
    const std::int64_t frames = framesOf(holds);
    std::int64_t first = 0;
    for (std::int64_t after = 0; after < frames; ++after) {
        // Only a difference before the earliest found so far matters.
        const std::int64_t last = first > 0 ? first - 1 : frames;
        if (last <= after) {
            break;
        }
        const std::int64_t differs =
            replayAfter(holds, states[static_cast<std::size_t>(after)], after, last);
        if (differs != 0) {
            first = differs;
        }
    }
    return first;
}

void Judge::playKeepingEveryState(const Holds& holds) {
    world.restart();
    rows.clear();
    rowsFrom = 1;
    states.assign(1, setup.keeping.capture(world.player, setup.level.spawn.x, setup.level.spawn.y));
    forEachFrame(holds, [&](std::int64_t frame, unsigned keys) {
        world.step(keys);
        rows.push_back(frameRow(frame, keys, world.player, world.camera));
        states.push_back(
            setup.keeping.capture(world.player, setup.level.spawn.x, setup.level.spawn.y));
        return true;
    });
}

BreakAt Judge::describe(const Holds& holds, Property property) {
    const std::int64_t last = framesOf(holds);
    // The other properties' breaks before the last frame: the latest run of frames in a row
    // that broke one is what the finding follows from.
    const unsigned others = setup.wanted & ~propertyBit(property) & ~propertyBit(Property::kRewind);
    int cause = -1;
    std::int64_t causeFrom = 0;
    std::int64_t causeTo = 0;
    world.restart();
    FallHistory history;
    BreakAt found;
    forEachFrame(holds, [&](std::int64_t frame, unsigned keys) {
        world.step(keys);
        const FrameFacts facts = factsOf(world.player);
        const FrameBounds bounds = boundsOf(setup.limits, history);
        const unsigned broken =
            frame < last ? brokenProperties(setup.level, setup.limits, bounds, facts, others) : 0;
        history = historyAfter(bounds, history, facts);
        found.path.push_back(SDL_Point{facts.posX, facts.posY});
        if (broken != 0) {
            int first = 0;
            while ((broken & (1u << first)) == 0) {
                ++first;
            }
            if (first != cause || causeTo != frame - 1) {
                cause = first;
                causeFrom = frame;
            }
            causeTo = frame;
        }
        if (frame == last) {
            found.last = facts;
            if (property != Property::kRewind) {
                found.at = describeBreak(property, setup.level, setup.limits, bounds, facts);
            }
        }
        return true;
    });
    if (property == Property::kRewind) {
        found.at.what = describeRewind(holds);
    }
    if (cause >= 0) {
        found.at.what +=
            "; a consequence of " + std::string(propertyName(static_cast<Property>(cause))) +
            (causeFrom == causeTo
                 ? " at frame " + std::to_string(causeTo)
                 : " at frames " + std::to_string(causeFrom) + " to " + std::to_string(causeTo));
    }
    return found;
}

std::string Judge::describeRewind(const Holds& holds) {
    playKeepingEveryState(holds);
    const std::int64_t last = framesOf(holds);
    for (std::int64_t after = 0; after < last; ++after) {
        if (replayAfter(holds, states[static_cast<std::size_t>(after)], after, last) != last) {
            continue;
        }
        // The restored player stands at the last frame, where its row differs.
        char restored[kCsvRowCapacity];
        char played[kCsvRowCapacity];
        const std::size_t keys = static_cast<std::size_t>(last - 1);
        formatRow(frameRow(last, rows[keys].keys, other.player, other.camera), restored);
        formatRow(rows[keys], played);
        std::string what = "restored after frame " + std::to_string(after) + ", frame " +
                           std::to_string(last) + " differs:";
        const std::vector<std::string_view> a = csvFields(restored);
        const std::vector<std::string_view> b = csvFields(played);
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i]) {
                what += " " + std::string(columnName(static_cast<int>(i))) + " " +
                        std::string(a[i]) + " (as played: " + std::string(b[i]) + ")";
            }
        }
        return what;
    }
    return "no rewind changes the last frame";
}

unsigned Judge::expand(const Sample& from, unsigned keys, unsigned wanted, Sample& next) {
    restore(world.player, from.state);
    world.step(keys);
    const FrameFacts facts = factsOf(world.player);
    const FrameBounds bounds = boundsOf(setup.limits, from.history);
    const unsigned broken = brokenProperties(setup.level, setup.limits, bounds, facts, wanted);
    next.state = snapshot(world.player, setup.level.spawn.x, setup.level.spawn.y);
    next.history = historyAfter(bounds, from.history, facts);
    return broken;
}
