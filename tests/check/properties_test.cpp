// The properties judged on single frames worked out by hand: the edges that count as inside
// and those that do not, a pass through a block against a cut corner, a stand on an edge of
// support, and the bounds at the game's values.

#include "check/properties.h"
#include "entity.h"
#include "level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <string>

namespace {

// One block, as level one's left pillar: (160, 360, 40, 80), object 2 after a power-up.
CheckLevel pillarLevel() {
    return checkLevel("a pillar", Level({{kPowerupKind, SDL_Rect{0, 0, 20, 20}},
                                         {kSolidBlock, SDL_Rect{160, 360, 40, 80}}},
                                        1440, SDL_Point{100, 100}));
}

struct FrameCase {
    const char* what;
    FrameFacts frame;
    unsigned broken;  // property bits
};

FrameFacts at(int prevX, int prevY, int posX, int posY, bool onGround = false,
              bool hitCeiling = false) {
    return FrameFacts{prevX, prevY, posX, posY, 0.0f, 0.0f, onGround, hitCeiling};
}

constexpr unsigned kInside = propertyBit(Property::kInside);
constexpr unsigned kTunnel = propertyBit(Property::kTunnel);
constexpr unsigned kGround = propertyBit(Property::kGround);
constexpr unsigned kCeiling = propertyBit(Property::kCeiling);
constexpr unsigned kJudged = kInside | kTunnel | kGround | kCeiling;

TEST(CheckProperties, FramesAgainstOneBlockAsWorkedOut) {
    const FrameCase cases[] = {
        {"beside the left face, touching", at(120, 380, 120, 380), 0},
        {"one pixel into the left face", at(120, 380, 121, 380), kInside},
        {"beside the right face, touching", at(200, 380, 200, 380), 0},
        {"below the bottom face, touching", at(160, 440, 160, 440, false, true), 0},
        {"at a corner, touching", at(120, 320, 120, 320), 0},
        {"rows covering the block's from its top", at(160, 360, 160, 360), kInside},
        {"from the left of it to the right of it", at(118, 380, 201, 380), kTunnel},
        {"from above to below it", at(170, 319, 170, 441), kTunnel},
        {"from above to below it, passing beside it", at(201, 300, 201, 450), 0},
        {"from above to below, its path clipping the corner", at(115, 300, 125, 450), kTunnel},
        // Left of the block to above it, the path crossing the block's top left corner: the
        // two ends are on neighbouring sides, so the block is not between them.
        {"a cut corner", at(119, 362, 122, 319), 0},
        {"from the left of it to inside it", at(110, 380, 130, 380), kInside},
        {"standing on its top, flag set", at(150, 320, 150, 320, true), 0},
        {"standing on its top, flag clear", at(150, 320, 150, 320), kGround},
        {"on its top at the first column of support", at(121, 320, 121, 320, true), 0},
        {"beside its top corner, flag set", at(120, 320, 120, 320, true), kGround},
        {"one pixel above its top, flag set", at(150, 319, 150, 319, true), kGround},
        {"flush under it, flag set", at(180, 440, 180, 440, false, true), 0},
        {"flush under it, flag clear", at(180, 440, 180, 440), kCeiling},
        {"one pixel below it, flag set", at(180, 441, 180, 441, false, true), kCeiling},
    };
    const CheckLevel level = pillarLevel();
    const MotionLimits limits = limitsOf(MotionParams{});
    const FrameBounds bounds = boundsOf(limits, FallHistory{});
    for (const FrameCase& c : cases) {
        EXPECT_EQ(brokenProperties(level, limits, bounds, c.frame, kJudged), c.broken) << c.what;
    }
}

TEST(CheckProperties, DescribesTheBlockAndTheValues) {
    const CheckLevel level = pillarLevel();
    const MotionLimits limits = limitsOf(MotionParams{});
    const FrameBounds bounds = boundsOf(limits, FallHistory{});
    const Break tunnel =
        describeBreak(Property::kTunnel, level, limits, bounds, at(118, 380, 201, 380));
    EXPECT_EQ(tunnel.what,
              "the player went from (118, 380) to (201, 380) through block 2 (160, 360, 40, 80)");
    EXPECT_EQ(tunnel.block, 0);
    const Break ground =
        describeBreak(Property::kGround, level, limits, bounds, at(150, 320, 150, 320));
    EXPECT_EQ(ground.what,
              "the player at (150, 320) stands on block 2 (160, 360, 40, 80) with onGround clear");
}

// A level that keeps its objects in cells judges a frame as one that looks at every block:
// random blocks, random frames near them, every property and the block each names.
TEST(CheckProperties, BlocksFoundInCellsAsAmongEveryBlock) {
    std::mt19937 rng(20260101);
    const auto between = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<std::uint32_t>(hi - lo + 1));
    };
    std::vector<Level::Object> objects;
    for (int i = 0; i < 400; ++i) {
        const int kind = between(0, 9) == 0 ? kPowerupKind : kSolidBlock;
        objects.push_back(
            {kind, SDL_Rect{between(0, 4000), between(0, 480), between(1, 200), between(1, 90)}});
    }
    const SDL_Point spawn{100, 100};
    const CheckLevel cells =
        checkLevel("cells", Level(objects, 4200, spawn, Level::Resolution::nearPlayer));
    const CheckLevel every =
        checkLevel("every", Level(objects, 4200, spawn, Level::Resolution::everyObject));
    const MotionLimits limits = limitsOf(MotionParams{});
    const FrameBounds bounds = boundsOf(limits, FallHistory{});
    int broken = 0;
    for (int i = 0; i < 20000; ++i) {
        const SDL_Rect& near = objects[static_cast<std::size_t>(between(0, 399))].rect;
        const int x = near.x + between(-60, near.w + 20);
        const int y = near.y + between(-60, near.h + 20);
        FrameFacts frame = at(x + between(-120, 120), y + between(-120, 120), x, y,
                              between(0, 1) == 1, between(0, 1) == 1);
        const unsigned a = brokenProperties(cells, limits, bounds, frame, kJudged);
        ASSERT_EQ(a, brokenProperties(every, limits, bounds, frame, kJudged)) << i;
        for (int p = 0; p < kPropertyCount; ++p) {
            if ((a & (1u << p)) != 0) {
                ++broken;
                const Property property = static_cast<Property>(p);
                EXPECT_EQ(describeBreak(property, cells, limits, bounds, frame).block,
                          describeBreak(property, every, limits, bounds, frame).block);
            }
        }
    }
    EXPECT_GT(broken, 1000);
}

// The bounds at the game's values: the top speed 250 powered, so |velX| < 251; the jump 700
// powered; a fall from rest loses 800 x 0.016 = 12.8 per frame; the motion moves at most
// 251 x 0.016 x 1.5 = 6.024, so 6 pixels across.
TEST(CheckProperties, BoundsAtTheGamesValues) {
    const MotionLimits limits = limitsOf(MotionParams{});
    EXPECT_EQ(limits.topSpeed, 251.0);
    EXPECT_EQ(limits.jumpSpeed, 700.0f);
    EXPECT_EQ(limits.widestStep, 6);

    const CheckLevel none = checkLevel("no block", Level({}, 1440, SDL_Point{100, 100}));
    const unsigned bounds = propertyBit(Property::kBounds);
    const FrameBounds atRest = boundsOf(limits, FallHistory{});
    // From rest: 700 - 12.8 at most, so 11 pixels up (0.016 x 687.2 + 0.5 = 11.4); down, one
    // frame's fall from rest moves nothing.
    EXPECT_EQ(atRest.mostUp, 11);
    EXPECT_EQ(atRest.mostDown, 0);
    FrameFacts frame = at(100, 100, 106, 89);
    frame.velX = 250.99f;
    EXPECT_EQ(brokenProperties(none, limits, atRest, frame, bounds), 0u);
    frame.velX = 251.0f;
    EXPECT_EQ(brokenProperties(none, limits, atRest, frame, bounds), bounds);
    frame = at(100, 100, 107, 100);
    EXPECT_EQ(brokenProperties(none, limits, atRest, frame, bounds), bounds) << "7 across";
    frame = at(100, 100, 100, 101);
    EXPECT_EQ(brokenProperties(none, limits, atRest, frame, bounds), bounds) << "1 down";

    // A fall's floor follows it down frame by frame: after n frames from rest it is the
    // velocity the game's own gravity gives, and a velocity below it breaks the bounds.
    FallHistory history;
    float velocity = 0.0f;
    for (int n = 1; n <= 60; ++n) {
        const FrameBounds step = boundsOf(limits, history);
        velocity = static_cast<float>(velocity - 800.0 * static_cast<double>(0.016f));
        EXPECT_EQ(step.lowestVelY, velocity) << "frame " << n;
        FrameFacts falling = at(100, 100, 100, 100);
        falling.velY = velocity;
        history = historyAfter(step, history, falling);
    }
    EXPECT_EQ(history.framesFallen, 60);
    FrameFacts tooFast = at(100, 100, 100, 100);
    tooFast.velY = std::nextafter(boundsOf(limits, history).lowestVelY, -1000.0f);
    EXPECT_EQ(brokenProperties(none, limits, boundsOf(limits, history), tooFast, bounds), bounds);
}

}  // namespace
