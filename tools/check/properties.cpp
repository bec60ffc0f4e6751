#include "properties.h"

#include "block_tests.h"
#include "constants.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

using namespace block_tests;

namespace {

constexpr std::string_view kNames[kPropertyCount] = {"inside",  "tunnel", "ground",
                                                     "ceiling", "rewind", "bounds"};

// The box from the frame's start to its end, held within the int range.
SDL_Rect sweptBox(const FrameFacts& f) {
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
    thread_local std::vector<std::uint32_t> near;
    level.level.objectsMeeting(sweptBox(f), near);
    for (const std::uint32_t object : near) {
        const int block = level.blockOfObject[object];
        if (block >= 0 && test(f, level.blocks[static_cast<std::size_t>(block)].rect)) {
            return &level.blocks[static_cast<std::size_t>(block)];
        }
    }
    return nullptr;
}

// Truncation toward zero, held within what the checks compare.
std::int64_t truncated(double value) {
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

float stored(double value) {
    return static_cast<float>(value);
}

bool velocityOutOfBounds(const MotionLimits& limits, const FrameBounds& bounds,
                         const FrameFacts& f) {
    return !(std::fabs(double{f.velX}) < limits.topSpeed) || !(f.velY <= limits.jumpSpeed) ||
           !(f.velY >= bounds.lowestVelY);
}

bool positionOutOfBounds(const MotionLimits& limits, const FrameBounds& bounds,
                         const FrameFacts& f) {
    const std::int64_t across = std::int64_t{f.posX} - f.prevX;
    const std::int64_t down = std::int64_t{f.posY} - f.prevY;
    return std::abs(across) > limits.widestStep || -down > bounds.mostUp || down > bounds.mostDown;
}

std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string text(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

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

}  // namespace

std::string_view propertyName(Property property) {
    return kNames[static_cast<int>(property)];
}

bool propertyByName(std::string_view name, Property& property) {
    for (int i = 0; i < kPropertyCount; ++i) {
        if (kNames[i] == name) {
            property = static_cast<Property>(i);
            return true;
        }
    }
    return false;
}

std::string propertyNames() {
    std::string names;
    for (std::string_view name : kNames) {
        names += names.empty() ? "" : ", ";
        names += name;
    }
    return names;
}

FrameFacts factsOf(const Player& player) {
    return FrameFacts{player.prevX, player.prevY, player.posX,     player.posY,
                      player.velX,  player.velY,  player.onGround, player.hitCeiling};
}

MotionLimits limitsOf(const MotionParams& params) {
    MotionLimits limits{};
    limits.topSpeed = std::max(params.topSpeed, params.poweredTopSpeed) + 1.0;
    limits.jumpSpeed = static_cast<float>(std::max({params.jumpSpeed, params.poweredJumpSpeed, 0}));
    limits.lowJump = static_cast<float>(std::min({params.jumpSpeed, params.poweredJumpSpeed, 0}));
    limits.timeStep = params.timeStep;
    limits.gravityStep = static_cast<double>(params.gravity) * limits.timeStep;
    limits.bias = params.roundingBias;
    const double multiplier = std::max(std::fabs(double{params.sprintMultiplier}), 1.0);
    const float widest = stored(limits.topSpeed * std::fabs(limits.timeStep) * multiplier);
    limits.widestStep = truncated(widest);
    return limits;
}

FrameBounds boundsOf(const MotionLimits& limits, const FallHistory& before) {
    FrameBounds bounds{};
    // A velocity set to 0 or trimmed to its fraction on contact is never below 0.
    const float fallen = stored(std::min(before.floor, limits.lowJump) - limits.gravityStep);
    bounds.lowestVelY = std::min(fallen, 0.0f);
    // This frame's motion starts from the last frame's velocity or a take-off speed.
    const float low = stored(std::min(before.velY, limits.lowJump) - limits.gravityStep);
    const float high = stored(std::max(before.velY, limits.jumpSpeed) - limits.gravityStep);
    float lowShift = stored(double{low} * limits.timeStep);
    float highShift = stored(double{high} * limits.timeStep);
    if (lowShift > highShift) {
        std::swap(lowShift, highShift);
    }
    // The resolution only ever takes the player back towards where the frame started.
    bounds.mostUp = std::max<std::int64_t>(truncated(highShift + limits.bias), 0);
    bounds.mostDown = std::max<std::int64_t>(-truncated(lowShift + limits.bias), 0);
    bounds.fallFloor = fallen;
    return bounds;
}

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

unsigned brokenProperties(const CheckLevel& level, const MotionLimits& limits,
                          const FrameBounds& bounds, const FrameFacts& frame, unsigned wanted) {
    unsigned broken = 0;
    const auto judge = [&](Property property, auto test) {
        if ((wanted & propertyBit(property)) != 0 && test()) {
            broken |= propertyBit(property);
        }
    };
    judge(Property::kInside, [&] {
        return firstBlock(level, frame, [](const FrameFacts& f, const SDL_Rect& r) {
                   return insideAt(f.posX, f.posY, r);
               }) != nullptr;
    });
    judge(Property::kTunnel, [&] { return firstBlock(level, frame, tunnels) != nullptr; });
    judge(Property::kGround,
          [&] { return frame.onGround != (firstBlock(level, frame, standsOn) != nullptr); });
    judge(Property::kCeiling,
          [&] { return frame.hitCeiling != (firstBlock(level, frame, under) != nullptr); });
    judge(Property::kBounds, [&] {
        return velocityOutOfBounds(limits, bounds, frame) ||
               positionOutOfBounds(limits, bounds, frame);
    });
    return broken;
}

Break describeBreak(Property property, const CheckLevel& level, const MotionLimits& limits,
                    const FrameBounds& bounds, const FrameFacts& f) {
    const std::string at = text("the player at (%d, %d)", f.posX, f.posY);
    const auto concerning = [&](const CheckedBlock* block, std::string what) {
        return Break{std::move(what),
                     block == nullptr ? -1 : static_cast<int>(block - level.blocks.data())};
    };
    switch (property) {
        case Property::kInside: {
            const CheckedBlock* block = firstBlock(
                level, f,
                [](const FrameFacts& g, const SDL_Rect& r) { return insideAt(g.posX, g.posY, r); });
            return concerning(block, at + " is inside " + blockText(*block));
        }
        case Property::kTunnel: {
            const CheckedBlock* block = firstBlock(level, f, tunnels);
            return concerning(block, text("the player went from (%d, %d) to (%d, %d) through ",
                                          f.prevX, f.prevY, f.posX, f.posY) +
                                         blockText(*block));
        }
        case Property::kGround: {
            const CheckedBlock* block = firstBlock(level, f, standsOn);
            return concerning(block, block != nullptr ? at + " stands on " + blockText(*block) +
                                                            " with onGround clear"
                                                      : at + " has onGround set on no block's top");
        }
        case Property::kCeiling: {
            const CheckedBlock* block = firstBlock(level, f, under);
            return concerning(
                block, block != nullptr
                           ? at + " is flush under " + blockText(*block) + " with hitCeiling clear"
                           : at + " has hitCeiling set under no block's bottom");
        }
        case Property::kBounds:
            return Break{boundsText(limits, bounds, f)};
        case Property::kRewind:
            break;
    }
    return Break{};
}
