// The level type: level one built from the game's table, and the frame over a level of one's
// own taking that level's width, spawn point and objects.
#include "level.h"
#include "camera.h"
#include "constants.h"
#include "core.h"
#include "keyboard.h"
#include "level_layout.h"
#include "player.h"
#include "player_state.h"
#include "render_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUnit = 40;  // pixels, the grid unit at the game's window width

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(OwnLevel, LevelOneIsTheTestsCopyOfTheLayoutInWorldPixels) {
    const Level level = buildLevelOne(kUnit);
    EXPECT_EQ(level.width(), layout::kLevelWidth);
    EXPECT_EQ(level.spawn().x, layout::kSpawnX);
    EXPECT_EQ(level.spawn().y, layout::kSpawnY);

    std::vector<Level::Object> expected;
    for (const SDL_Rect& block : layout::kBlocks) {
        expected.push_back({kSolidBlock, block});
    }
    expected.push_back({kPowerupKind, layout::kPowerup});
    ASSERT_EQ(level.objects().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(level.objects()[i].kind, expected[i].kind) << "object " << i;
        EXPECT_TRUE(sameRect(level.objects()[i].rect, expected[i].rect)) << "object " << i;
    }
}

TEST(OwnLevel, PlaysItsSpawnWidthAndObjects) {
    // One floor under a spawn point of its own, in a level twice level one's width.
    const SDL_Point spawn{1500, 340};
    const Level level({{kSolidBlock, SDL_Rect{1000, 400, 2000, 40}}}, 2880, spawn);
    Core core;
    core.unit = kUnit;
    std::FILE* sink = std::tmpfile();  // the sheet cannot become a texture without a renderer
    ASSERT_NE(sink, nullptr);
    Player player(&core.renderer, kSpriteSheet, sink);
    std::fclose(sink);
    Camera camera(level.width(), kScreenWidth);
    const support::KeyboardState none;

    core.levelFrame(level, player, camera, none.state);
    EXPECT_EQ(player.rect.x, spawn.x);
    EXPECT_EQ(player.rect.y, spawn.y);
    EXPECT_EQ(camera.posX, spawn.x - kScreenWidth / 2);

    // The fall from 340 to the floor's top at 360 stops on the floor, which level one lacks.
    for (int frame = 0; frame < 30; ++frame) {
        core.levelFrame(level, player, camera, none.state);
    }
    EXPECT_EQ(player.posY, 400 - 40);
    EXPECT_TRUE(player.onGround);

    // Far right, the camera stops at this level's last window, not level one's.
    player.posX = 2800;
    core.levelFrame(level, player, camera, none.state);
    core.levelFrame(level, player, camera, none.state);
    EXPECT_EQ(camera.posX, level.width() - kScreenWidth);
}

// --- The broad phase against every object ---

constexpr int kRandomLevels = 12;          // levels of the headless comparison
constexpr int kFramesPerLevel = 1000;      // frames on each: 12,000 in all
constexpr int kDrawnFrames = 400;          // frames of the drawn comparison
constexpr std::uint32_t kSeed = 20260101;  // of the random levels and keys
constexpr int kFarAway =
    (1 << 24) + 12345;  // pixels: beyond where a float holds every whole number

// A random level of the kinds of layout that meet the player in many ways at once: a tile
// floor with seams and gaps, stacked tiles, thin ledges, overlapping and one-pixel blocks,
// power-ups, some objects far off the level; in a random order.
std::vector<Level::Object> randomObjects(std::mt19937& random, int width) {
    std::vector<Level::Object> objects;
    std::uniform_int_distribution<int> percent(0, 99);
    for (int x = 0; x < width; x += 40) {
        if (percent(random) < 85) {
            objects.push_back({kSolidBlock, SDL_Rect{x, 440, 40, 40}});
        }
        if (percent(random) < 10) {
            objects.push_back({kSolidBlock, SDL_Rect{x, 400, 40, 40}});
        }
    }
    std::uniform_int_distribution<int> anyX(-100, width + 100);
    std::uniform_int_distribution<int> anyY(0, 470);
    std::uniform_int_distribution<int> size(1, 160);
    for (int i = 0; i < width / 60; ++i) {
        const int kind = percent(random) < 8 ? kPowerupKind : kSolidBlock;
        const int shape = percent(random);
        const int w = shape < 20 ? 1 : size(random);
        const int h = shape < 40 ? 1 : size(random);
        objects.push_back({kind, SDL_Rect{anyX(random), anyY(random), w, h}});
    }
    objects.push_back({kSolidBlock, SDL_Rect{kFarAway, kFarAway, 5000, 40}});
    std::shuffle(objects.begin(), objects.end(), random);
    return objects;
}

// Random keys held for random stretches, mostly to the right.
class RandomKeys {
  public:
    explicit RandomKeys(std::mt19937& random) : random(random) {}
    const Uint8* next() {
        if (held == 0) {
            held = std::uniform_int_distribution<int>(1, 40)(random);
            std::uniform_int_distribution<int> percent(0, 99);
            keys = support::KeyboardState(
                support::HeldKeys{percent(random) < 15, percent(random) < 60, percent(random) < 35,
                                  percent(random) < 40});
        }
        --held;
        return keys.state;
    }

  private:
    std::mt19937& random;
    support::KeyboardState keys;
    int held = 0;
};

// The same level twice, once resolved against every object and once near the player, each
// with a player, a camera and a core of its own.
struct BothWays {
    Level every;
    Level near;
    Core everyCore;
    Core nearCore;
    Player everyPlayer;
    Player nearPlayer;
    Camera everyCamera;
    Camera nearCamera;

    BothWays(const std::vector<Level::Object>& objects, int width, SDL_Point spawn,
             SDL_Renderer* renderer, std::FILE* sink)
        : every(objects, width, spawn, Level::Resolution::everyObject),
          near(objects, width, spawn, Level::Resolution::nearPlayer),
          everyCore(withRenderer(renderer)),
          nearCore(withRenderer(renderer)),
          everyPlayer(&everyCore.renderer, kSpriteSheet, sink),
          nearPlayer(&nearCore.renderer, kSpriteSheet, sink),
          everyCamera(width, kScreenWidth),
          nearCamera(width, kScreenWidth) {}

    static Core withRenderer(SDL_Renderer* renderer) {
        Core core;
        core.unit = kUnit;
        core.renderer = renderer;
        return core;
    }
    // Moves both players to the same place, as a tool or a search might.
    void placeBoth(int x, int y) {
        for (Player* p : {&everyPlayer, &nearPlayer}) {
            p->posX = x;
            p->posY = y;
        }
    }
};

TEST(BroadPhase, ResolvesAsEveryObjectDoesToTheBit) {
    std::mt19937 random(kSeed);
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    std::uniform_int_distribution<int> percent(0, 999);
    int frames = 0;
    int farFrames = 0;
    for (int levelNumber = 0; levelNumber < kRandomLevels; ++levelNumber) {
        const int width = std::uniform_int_distribution<int>(1200, 8000)(random);
        const SDL_Point spawn{std::uniform_int_distribution<int>(0, width - 40)(random), 50};
        BothWays both(randomObjects(random, width), width, spawn, nullptr, sink);
        ASSERT_EQ(both.near.resolution(), Level::Resolution::nearPlayer);
        RandomKeys keys(random);
        for (int frame = 0; frame < kFramesPerLevel; ++frame) {
            const int roll = percent(random);
            if (roll < 3) {
                // Now and then somewhere else: on the level, or far beyond the exact range.
                both.placeBoth(std::uniform_int_distribution<int>(0, width)(random),
                               std::uniform_int_distribution<int>(0, 440)(random));
            } else if (roll < 4) {
                both.placeBoth(kFarAway + std::uniform_int_distribution<int>(-100, 5000)(random),
                               kFarAway - 40 - std::uniform_int_distribution<int>(0, 3)(random));
            }
            const Uint8* held = keys.next();
            both.everyCore.levelFrame(both.every, both.everyPlayer, both.everyCamera, held);
            both.nearCore.levelFrame(both.near, both.nearPlayer, both.nearCamera, held);
            ASSERT_EQ(stateOf(both.nearPlayer, both.nearCamera),
                      stateOf(both.everyPlayer, both.everyCamera))
                << "level " << levelNumber << ", frame " << frame;
            farFrames += both.everyPlayer.posX > (1 << 24) ? 1 : 0;
            ++frames;
        }
    }
    std::fclose(sink);
    EXPECT_GE(frames, 10000);
    EXPECT_GT(farFrames, 0) << "no frame beyond the exact range";
}

TEST(BroadPhase, DrawsWhatEveryObjectDraws) {
    render::TestWindow window;
    ASSERT_NE(window.renderer, nullptr);
    std::mt19937 random(kSeed + 1);
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    const int width = 6000;
    BothWays both(randomObjects(random, width), width, SDL_Point{300, 50}, window.renderer, sink);
    RandomKeys keys(random);
    for (int frame = 0; frame < kDrawnFrames; ++frame) {
        const Uint8* held = keys.next();
        both.everyCore.levelFrame(both.every, both.everyPlayer, both.everyCamera, held);
        const render::Picture everyPicture = render::readWindow(window.renderer);
        both.nearCore.levelFrame(both.near, both.nearPlayer, both.nearCamera, held);
        const render::Picture nearPicture = render::readWindow(window.renderer);
        ASSERT_TRUE(render::samePicture(nearPicture, support::Expected(everyPicture)))
            << "frame " << frame;
        ASSERT_EQ(stateOf(both.nearPlayer, both.nearCamera),
                  stateOf(both.everyPlayer, both.everyCamera))
            << "frame " << frame;
    }
    std::fclose(sink);
}

TEST(BroadPhase, FindsTheObjectsThatTouchAnArea) {
    // A brute force over every object against the cells, on edges, corners and far places.
    std::mt19937 random(kSeed + 2);
    const Level level(randomObjects(random, 5000), 5000, SDL_Point{0, 0},
                      Level::Resolution::nearPlayer);
    std::uniform_int_distribution<int> anyX(-300, 5300);
    std::uniform_int_distribution<int> anyY(-100, 600);
    std::vector<std::uint32_t> found;
    for (int query = 0; query < 5000; ++query) {
        const SDL_Rect area{anyX(random), anyY(random), query % 7 == 0 ? 0 : 40, 40};
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; i < level.objects().size(); ++i) {
            const SDL_Rect& r = level.objects()[i].rect;
            if (area.x <= r.x + r.w && area.x + area.w >= r.x && area.y <= r.y + r.h &&
                area.y + area.h >= r.y) {
                expected.push_back(static_cast<std::uint32_t>(i));
            }
        }
        level.objectsMeeting(area, found);
        ASSERT_EQ(found, expected) << "query " << query;
        const std::size_t from =
            std::uniform_int_distribution<std::size_t>(0, level.objects().size())(random);
        const auto first = std::lower_bound(expected.begin(), expected.end(), from);
        ASSERT_EQ(level.nextTouching(from, area),
                  first == expected.end() ? level.objects().size() : *first)
            << "query " << query;
    }
}

}  // namespace
