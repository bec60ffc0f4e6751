#pragma once

#include "check/frame_facts.h"
#include "check/world.h"
#include "motion.h"

#include <cstdint>
#include <string>
#include <string_view>

// What a frame of movement and collision must keep to, each by name. Each has its row in
// properties.cpp's table, in this order; kCount only counts them.
enum class Property { kInside, kTunnel, kGround, kCeiling, kRewind, kBounds, kCount };
constexpr int kPropertyCount = static_cast<int>(Property::kCount);
constexpr unsigned kAllProperties = (1u << kPropertyCount) - 1;

constexpr unsigned propertyBit(Property property) {
    return 1u << static_cast<int>(property);
}
std::string_view propertyName(Property property);
// The property of that name; false when there is none.
bool propertyByName(std::string_view name, Property& property);
// The names, comma-separated, for messages and --help.
std::string propertyNames();

// What the movement parameters allow, worked out once for a check.
struct MotionLimits {
    double topSpeed;     // pixels per second: |velX| stays below it
    float jumpSpeed;     // pixels per second: velY stays at or below it
    float lowJump;       // the lowest take-off speed, or 0
    double gravityStep;  // pixels per second lost to gravity in a frame
    double timeStep;
    double bias;
    std::int64_t widestStep;  // pixels: the most the motion moves the player across in a frame
};

MotionLimits limitsOf(const MotionParams& params);

// The history that the bounds need: the end of the last frame, and the lowest vertical speed a
// fall since the player last rose or stood could have reached.
struct FallHistory {
    float velX = 0.0f;
    float velY = 0.0f;
    float floor = 0.0f;    // pixels per second, 0 when not falling
    int framesFallen = 0;  // frames in a row ended with velY below 0
};

// The bounds of one frame, from the history before it.
struct FrameBounds {
    float fallFloor;        // pixels per second: the lowest velY a fall can have reached by now
    float lowestVelY;       // the same, or 0 when that is above 0 (a contact sets velY to 0)
    std::int64_t mostUp;    // pixels the player may end above its start
    std::int64_t mostDown;  // pixels below
};

FrameBounds boundsOf(const MotionLimits& limits, const FallHistory& before);
FallHistory historyAfter(const FrameBounds& bounds, const FallHistory& before,
                         const FrameFacts& frame);

// The properties among `wanted` (bits) that the frame breaks; rewind is judged elsewhere.
unsigned brokenProperties(const CheckLevel& level, const MotionLimits& limits,
                          const FrameBounds& bounds, const FrameFacts& frame, unsigned wanted);

// What is wrong with a frame, with its values, and the block concerned.
struct Break {
    std::string what;
    int block = -1;  // index into the level's blocks, or -1 for none
};

// What is wrong with the frame for a property it breaks; rewind is described elsewhere.
Break describeBreak(Property property, const CheckLevel& level, const MotionLimits& limits,
                    const FrameBounds& bounds, const FrameFacts& frame);
