/*
 * Judges single frames of the player's movement against a table of rules, and words what is wrong
 * with a frame that breaks one. limitsOf derives fixed limits from the movement parameters; for
 * each frame boundsOf narrows them using the history before it, brokenProperties tests the frame,
 * and historyAfter turns the same bounds into the history for the next frame. describeBreak
 * repeats the search for a block in order to name it in the message. The only state kept between
 * calls is a scratch list, one per thread.
 */
#include "check/properties.h"

#include "check/block_tests.h"
#include "constants.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

using namespace block_tests;

namespace {

// The box from the frame's start to its end, held within the int range.
SDL_Rect sweptBox(const FrameFacts& f) {
    // A move from (10, 20) to (14, 20) gives a box at (10, 20), 4 + kPlayerSize wide and
    // kPlayerSize high. The edges are worked out in 64 bits because adding the player's size near
    // INT_MAX would overflow an int.
    const std::int64_t left = std::min(f.prevX, f.posX);
    const std::int64_t top = std::min(f.prevY, f.posY);
    const std::int64_t right = std::int64_t{std::max(f.prevX, f.posX)} + kPlayerSize;
    const std::int64_t bottom = std::int64_t{std::max(f.prevY, f.posY)} + kPlayerSize;
    const auto held = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
    };
    return SDL_Rect{held(left), held(top), held(right - left), held(bottom - top)};
}

// The first block in the level's order that passes the test. Only the blocks meeting the box
// from the frame's start to its end, edges included, can: the others are neither inside,
// passed through, stood on nor under. A level large enough to keep its objects in cells finds
// those in them; a small one looks at every block.
template <typename Test>
const CheckedBlock* firstBlock(const CheckLevel& level, const FrameFacts& f, Test test) {
    if (level.level.resolution() != Level::Resolution::nearPlayer) {
        for (const CheckedBlock& block : level.blocks) {
            if (test(f, block.rect)) {
                return &block;
            }
        }
        return nullptr;
    }
    // Kept between calls to reuse its storage, and per thread so that threads judging at the same
    // time do not share it.
    thread_local std::vector<std::uint32_t> near;
    level.level.objectsMeeting(sweptBox(f), near);
    for (const std::uint32_t object : near) {
        // Object numbers and block indices differ; a negative entry marks an object that is not a
        // block. The first hit is returned, so this path names the same block as the full scan
        // only while the list follows the level's order.
        const int block = level.blockOfObject[object];
        if (block >= 0 && test(f, level.blocks[static_cast<std::size_t>(block)].rect)) {
            return &level.blocks[static_cast<std::size_t>(block)];
        }
    }
    return nullptr;
}

// Truncation toward zero, held within what the checks compare.
std::int64_t truncated(double value) {
    // Lies just under 2^63, about 9.22e18, because converting a double outside the std::int64_t
    // range is undefined. A value of 1e30 becomes 9.0e18, which can still be negated.
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Rounds a double result to float, so that the bounds built from it carry float rounding at each
// stored step.
float stored(double value) {
    return static_cast<float>(value);
}

// The comparisons are negated on purpose: a NaN velocity fails every comparison, so it counts as
// out of bounds here, while the plain opposite tests would let it through.
bool velocityOutOfBounds(const MotionLimits& limits, const FrameBounds& bounds,
                         const FrameFacts& f) {
    return !(std::fabs(double{f.velX}) < limits.topSpeed) || !(f.velY <= limits.jumpSpeed) ||
           !(f.velY >= bounds.lowestVelY);
}

bool positionOutOfBounds(const MotionLimits& limits, const FrameBounds& bounds,
                         const FrameFacts& f) {
    // Widened first, as the difference of two ints can overflow. Position y grows downwards while
    // velY is positive upwards: going from y 100 to 92 gives down = -8, which is checked as 8 up.
    const std::int64_t across = std::int64_t{f.posX} - f.prevX;
    const std::int64_t down = std::int64_t{f.posY} - f.prevY;
    return std::abs(across) > limits.widestStep || -down > bounds.mostUp || down > bounds.mostDown;
}

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Anything past 511 characters is cut off, as vsnprintf never writes beyond the buffer.
std::string text(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Tests in the same order as velocityOutOfBounds and reports the first failure. The position
// message is what remains, so it is right only for a frame already known to break the bounds.
std::string boundsText(const MotionLimits& limits, const FrameBounds& bounds, const FrameFacts& f) {
    if (!(std::fabs(double{f.velX}) < limits.topSpeed)) {
        return text("velX %.9g is not within the top speed: |velX| < %.9g", f.velX,
                    limits.topSpeed);
    }
    if (!(f.velY <= limits.jumpSpeed)) {
        return text("velY %.9g is above the jump speed %.9g", f.velY, limits.jumpSpeed);
    }
    if (!(f.velY >= bounds.lowestVelY)) {
        return text("velY %.9g is below %.9g, the lowest a fall reaches in its frames", f.velY,
                    bounds.lowestVelY);
    }
    return text(
        "the player moved from (%d, %d) to (%d, %d); this frame's motion allows "
        "%lld across, %lld up and %lld down",
        f.prevX, f.prevY, f.posX, f.posY, static_cast<long long>(limits.widestStep),
        static_cast<long long>(bounds.mostUp), static_cast<long long>(bounds.mostDown));
}

std::string blockText(const CheckedBlock& block) {
    const SDL_Rect& r = block.rect;
    return text("block %d (%d, %d, %d, %d)", block.number, r.x, r.y, r.w, r.h);
}

// One frame as a property's test and message read it.
struct Judged {
    const CheckLevel& level;
    const MotionLimits& limits;
    const FrameBounds& bounds;
    const FrameFacts& f;
};

// The index comes from pointer subtraction, so the block must be an element of this level's
// blocks, not a copy. It is the place in that vector, apart from the block's own number that the
// message shows.
Break concerning(const Judged& x, const CheckedBlock* block, std::string what) {
    return Break{std::move(what),
                 block == nullptr ? -1 : static_cast<int>(block - x.level.blocks.data())};
}

std::string at(const FrameFacts& f) {
    return text("the player at (%d, %d)", f.posX, f.posY);
}

const CheckedBlock* blockInside(const Judged& x) {
    return firstBlock(x.level, x.f, [](const FrameFacts& f, const SDL_Rect& r) {
        return insideAt(f.posX, f.posY, r);
    });
}

// For a frame that breaks this rule only: the search then finds the block again, and the pointer
// is not null.
Break insideBreak(const Judged& x) {
    const CheckedBlock* block = blockInside(x);
    return concerning(x, block, at(x.f) + " is inside " + blockText(*block));
}

const CheckedBlock* blockTunnelled(const Judged& x) {
    return firstBlock(x.level, x.f, tunnels);
}

Break tunnelBreak(const Judged& x) {
    const CheckedBlock* block = blockTunnelled(x);
    return concerning(x, block,
                      text("the player went from (%d, %d) to (%d, %d) through ", x.f.prevX,
                           x.f.prevY, x.f.posX, x.f.posY) +
                          blockText(*block));
}

const CheckedBlock* blockStoodOn(const Judged& x) {
    return firstBlock(x.level, x.f, standsOn);
}

// One message function covers both ways the flag and the level can disagree. Since the rule is
// broken only on a mismatch, finding a block means the flag was clear, and finding none means it
// was set.
Break groundBreak(const Judged& x) {
    const CheckedBlock* block = blockStoodOn(x);
    return concerning(x, block,
                      block != nullptr
                          ? at(x.f) + " stands on " + blockText(*block) + " with onGround clear"
                          : at(x.f) + " has onGround set on no block's top");
}

const CheckedBlock* blockAbove(const Judged& x) {
    return firstBlock(x.level, x.f, under);
}

Break ceilingBreak(const Judged& x) {
    const CheckedBlock* block = blockAbove(x);
    return concerning(x, block,
                      block != nullptr ? at(x.f) + " is flush under " + blockText(*block) +
                                             " with hitCeiling clear"
                                       : at(x.f) + " has hitCeiling set under no block's bottom");
}

Break boundsBreak(const Judged& x) {
    return Break{boundsText(x.limits, x.bounds, x.f)};
}

// Each property: what --property takes and the report and the finding files are named by,
// whether a frame breaks it, and what is wrong with a frame that does. Rewind is judged over
// the run (judge.cpp), so it has neither here.
struct Rule {
    Property property;
    std::string_view name;
    bool (*breaks)(const Judged&);
    Break (*describe)(const Judged&);
};

// Ground and ceiling compare a flag with a search result, so a flag wrongly set and one wrongly
// clear both count as breaks. A new property needs its row at the place of its enum value.
constexpr Rule kRules[] = {
    {Property::kInside, "inside", [](const Judged& x) { return blockInside(x) != nullptr; },
     insideBreak},
    {Property::kTunnel, "tunnel", [](const Judged& x) { return blockTunnelled(x) != nullptr; },
     tunnelBreak},
    {Property::kGround, "ground",
     [](const Judged& x) { return x.f.onGround != (blockStoodOn(x) != nullptr); }, groundBreak},
    {Property::kCeiling, "ceiling",
     [](const Judged& x) { return x.f.hitCeiling != (blockAbove(x) != nullptr); }, ceilingBreak},
    {Property::kRewind, "rewind", nullptr, nullptr},
    {Property::kBounds, "bounds",
     [](const Judged& x) {
         return velocityOutOfBounds(x.limits, x.bounds, x.f) ||
                positionOutOfBounds(x.limits, x.bounds, x.f);
     },
     boundsBreak},
};

// ruleOf indexes the table by enum value, so two swapped rows would judge and name the wrong
// property; the assertion below stops the build instead.
constexpr bool inEnumOrder() {
    for (int i = 0; i < kPropertyCount; ++i) {
        if (static_cast<int>(kRules[i].property) != i) {
            return false;
        }
    }
    return true;
}
static_assert(std::size(kRules) == kPropertyCount && inEnumOrder(),
              "one rule for each Property, in the enum's order");

const Rule& ruleOf(Property property) {
    return kRules[static_cast<int>(property)];
}

}  // namespace

std::string_view propertyName(Property property) {
    return ruleOf(property).name;
}

// Matches the exact name and leaves `property` untouched when there is none.
bool propertyByName(std::string_view name, Property& property) {
    for (const Rule& rule : kRules) {
        if (rule.name == name) {
            property = rule.property;
            return true;
        }
    }
    return false;
}

std::string propertyNames() {
    std::string names;
    for (const Rule& rule : kRules) {
        names += names.empty() ? "" : ", ";
        names += rule.name;
    }
    return names;
}

// The values are matched to FrameFacts by position, so reordering fields of the same type there
// would mix them up without a compile error.
FrameFacts factsOf(const Player& player) {
    return FrameFacts{player.prevX, player.prevY, player.posX,     player.posY,
                      player.velX,  player.velY,  player.onGround, player.hitCeiling};
}

MotionLimits limitsOf(const MotionParams& params) {
    MotionLimits limits{};
    // The extra 1.0 is slack under a strict comparison: with top speeds of 300 and 400 the limit
    // is 401, so 400.5 passes and 401 breaks it.
    limits.topSpeed = std::max(params.topSpeed, params.poweredTopSpeed) + 1.0;
    // The 0 in both lists covers a frame without a take-off. Jump speeds of 500 and 600 give 600
    // and a lowJump of 0; only a negative jump speed, such as -50, takes lowJump below 0.
    limits.jumpSpeed = static_cast<float>(std::max({params.jumpSpeed, params.poweredJumpSpeed, 0}));
    limits.lowJump = static_cast<float>(std::min({params.jumpSpeed, params.poweredJumpSpeed, 0}));
    limits.timeStep = params.timeStep;
    limits.gravityStep = static_cast<double>(params.gravity) * limits.timeStep;
    limits.bias = params.roundingBias;
    // At least 1, so that a multiplier of 0.5 does not shrink the limit for frames moved without
    // it; -2 counts as 2.
    const double multiplier = std::max(std::fabs(double{params.sprintMultiplier}), 1.0);
    const float widest = stored(limits.topSpeed * std::fabs(limits.timeStep) * multiplier);
    limits.widestStep = truncated(widest);
    return limits;
}

// Takes the history from before the frame, not after it. With a floor of -100, lowJump 0 and a
// gravity step of 10, the lowest velocity allowed is -110.
FrameBounds boundsOf(const MotionLimits& limits, const FallHistory& before) {
    FrameBounds bounds{};
    // A velocity set to 0 or trimmed to its fraction on contact is never below 0.
    const float fallen = stored(std::min(before.floor, limits.lowJump) - limits.gravityStep);
    bounds.lowestVelY = std::min(fallen, 0.0f);
    // This frame's motion starts from the last frame's velocity or a take-off speed.
    const float low = stored(std::min(before.velY, limits.lowJump) - limits.gravityStep);
    const float high = stored(std::max(before.velY, limits.jumpSpeed) - limits.gravityStep);
    // With a last velY of -50, lowJump 0, jumpSpeed 600, a gravity step of 10, a time step of 0.5
    // and no bias, low is -60 and high 590, giving shifts of -30 and 295: at most 295 up and 30
    // down.
    float lowShift = stored(double{low} * limits.timeStep);
    float highShift = stored(double{high} * limits.timeStep);
    // A negative time step turns the two ends round.
    if (lowShift > highShift) {
        std::swap(lowShift, highShift);
    }
    // The resolution only ever takes the player back towards where the frame started.
    bounds.mostUp = std::max<std::int64_t>(truncated(highShift + limits.bias), 0);
    bounds.mostDown = std::max<std::int64_t>(-truncated(lowShift + limits.bias), 0);
    // Kept without the cap at 0 that lowestVelY has, for historyAfter to carry into the next
    // frame.
    bounds.fallFloor = fallen;
    return bounds;
}

// `bounds` must be those boundsOf made from `before`. Falling from rest with a gravity step of 10
// and lowJump 0, the floor goes -10, -20, -30; a frame whose velY is 0 or more resets it and the
// count to 0.
FallHistory historyAfter(const FrameBounds& bounds, const FallHistory& before,
                         const FrameFacts& frame) {
    FallHistory after;
    after.velX = frame.velX;
    after.velY = frame.velY;
    const bool falling = frame.velY < 0.0f;
    after.floor = falling ? bounds.fallFloor : 0.0f;
    after.framesFallen = falling ? before.framesFallen + 1 : 0;
    return after;
}

// Goes through the whole table without stopping at the first break, so the result can hold several
// bits. The rewind bit is never among them, as that rule has no test here.
unsigned brokenProperties(const CheckLevel& level, const MotionLimits& limits,
                          const FrameBounds& bounds, const FrameFacts& frame, unsigned wanted) {
    const Judged judged{level, limits, bounds, frame};
    unsigned broken = 0;
    for (const Rule& rule : kRules) {
        const unsigned bit = propertyBit(rule.property);
        if (rule.breaks != nullptr && (wanted & bit) != 0 && rule.breaks(judged)) {
            broken |= bit;
        }
    }
    return broken;
}

// Needs the same bounds the frame was judged with, or the message may not fit the break. For
// rewind it returns a default Break.
Break describeBreak(Property property, const CheckLevel& level, const MotionLimits& limits,
                    const FrameBounds& bounds, const FrameFacts& f) {
    const Rule& rule = ruleOf(property);
    return rule.describe != nullptr ? rule.describe(Judged{level, limits, bounds, f}) : Break{};
}
