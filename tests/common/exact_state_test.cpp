#include "common/exact_state.h"
#include "camera.h"
#include "common/csv.h"
#include "common/key_state.h"
#include "common/script.h"
#include "constants.h"
#include "core.h"
#include "headless_core.h"
#include "level.h"
#include "player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using commontest::HeadlessCore;

std::string rowText(const Player& player, const Camera& camera) {
    char row[kCsvRowCapacity];
    return std::string(row, formatRow(frameRow(0, 0, player, camera), row));
}

// Every field that the exact state leaves out, given values no frame would leave there.
void scramble(Player& player, Camera& camera, std::mt19937& random) {
    std::uniform_int_distribution<int> any(-100000, 100000);
    player.prevX = any(random);
    player.prevY = any(random);
    player.rect.x = any(random);
    player.rect.y = any(random);
    player.sprinting = (random() & 1u) != 0;
    camera.posX = any(random);
}

// Random holds of every key combination, left and right together included.
class KeyStream {
  public:
    explicit KeyStream(std::mt19937& random) : random(random) {}
    unsigned next() {
        if (left == 0) {
            keys = random() % 16u;
            left = 1 + static_cast<int>(random() % 40u);
        }
        --left;
        return keys;
    }

  private:
    std::mt19937& random;
    unsigned keys = 0;
    int left = 0;
};

// Random runs over level one; from every fifth frame, the state is restored into a player whose
// left-out fields hold noise, and 20 frames are played both ways, compared row by row.
TEST(ExactState, LeftOutFieldsNeverChangeALaterFrame) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    std::mt19937 random(20240611);
    int branches = 0;
    for (int run = 0; run < 6; ++run) {
        Player live = *headless.player;
        Camera camera(level.width(), headless.core.screenWidth);
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        KeyStream stream(random);
        for (int frame = 0; frame < 700; ++frame) {
            if (frame % 5 == 0) {
                ++branches;
                Player reference = live;
                Camera referenceCamera = camera;
                StateStep step(headless.core, level, *headless.player);
                ExactState state = snapshot(live, level.spawn());
                Uint8 aheadKeys[SDL_NUM_SCANCODES] = {};
                KeyStream ahead(random);
                for (int k = 0; k < 20; ++k) {
                    const unsigned held = ahead.next();
                    holdKeys(aheadKeys, held);
                    headless.core.levelStep(level, reference, referenceCamera, aheadKeys);
                    scramble(step.player, step.camera, random);
                    step.play(state, held);
                    ASSERT_EQ(rowText(step.player, step.camera),
                              rowText(reference, referenceCamera))
                        << "run " << run << ", frame " << frame << " + " << k + 1;
                    state = snapshot(step.player, level.spawn());
                }
            }
            holdKeys(keys, stream.next());
            headless.core.levelStep(level, live, camera, keys);
        }
    }
    EXPECT_EQ(branches, 6 * 140);
}

// And nothing kept is spare: changing any one kept field alone changes a later frame.
TEST(ExactState, EveryKeptFieldChangesALaterFrame) {
    HeadlessCore headless;
    const Level& level = headless.core.levelOne();
    ExactState standing{};
    standing.posX = 100;
    standing.posY = 400;  // on the left ground strip
    standing.timerFlags = kStateOnGround;
    ExactState flying = standing;
    flying.posY = 200;
    flying.velXBits = 0x43480000u;  // 200
    flying.velYBits = 0x43480000u;  // rising at 200
    flying.timerFlags = 0;

    struct Case {
        const char* field;
        ExactState state;
        ExactState changed;
        unsigned keys;
    };
    const auto with = [](ExactState state, auto change) {
        change(state);
        return state;
    };
    const Case cases[] = {
        {"posX", standing, with(standing, [](ExactState& s) { s.posX += 1; }), 0},
        {"posY", flying, with(flying, [](ExactState& s) { s.posY += 1; }), 0},
        {"velX", standing, with(standing, [](ExactState& s) { s.velXBits = 0x41cccccdu; }), 0},
        {"velX's sign of 0", standing,
         with(standing, [](ExactState& s) { s.velXBits = 0x80000000u; }), 0},
        {"velY", flying, with(flying, [](ExactState& s) { s.velYBits = 0; }), 0},
        {"onGround", standing, with(standing, [](ExactState& s) { s.timerFlags = 0; }), kKeyJump},
        {"hitCeiling", standing,
         with(standing, [](ExactState& s) { s.timerFlags |= kStateHitCeiling; }), kKeyJump},
        {"sprintJump", flying, with(flying, [](ExactState& s) { s.timerFlags = kStateSprintJump; }),
         kKeyRight},
        {"powerTimer", standing,
         with(standing, [](ExactState& s) { s.timerFlags |= 100u << kTimerShift; }), kKeyRight},
    };
    for (const Case& c : cases) {
        StateStep one(headless.core, level, *headless.player);
        StateStep other(headless.core, level, *headless.player);
        ExactState a = c.state;
        ExactState b = c.changed;
        bool differs = false;
        for (int frame = 0; frame < 10 && !differs; ++frame) {
            one.play(a, c.keys);
            other.play(b, c.keys);
            differs = rowText(one.player, one.camera) != rowText(other.player, other.camera);
            a = snapshot(one.player, level.spawn());
            b = snapshot(other.player, level.spawn());
        }
        EXPECT_TRUE(differs) << c.field;
    }
}

TEST(ExactState, APlayerWaitingToSpawnIsTakenAtTheSpawnPoint) {
    HeadlessCore headless;
    const ExactState state = snapshot(*headless.player, SDL_Point{kSpawnX, kSpawnY});
    EXPECT_EQ(state.posX, kSpawnX);
    EXPECT_EQ(state.posY, kSpawnY);
    EXPECT_EQ(state.velXBits, 0u);
    EXPECT_EQ(state.timerFlags, 0u);

    Player player = *headless.player;
    player.powerTimer = 360;
    player.onGround = true;
    player.sprintJump = true;
    const ExactState kept = snapshot(player, SDL_Point{kSpawnX, kSpawnY});
    EXPECT_EQ(powerTimerOf(kept), 360);
    EXPECT_EQ(kept.timerFlags & 7u, kStateOnGround | kStateSprintJump);
    Player back = *headless.player;
    restore(back, kept);
    EXPECT_FALSE(back.spawnPending);
    EXPECT_EQ(back.powerTimer, 360);
    EXPECT_TRUE(back.onGround && back.sprintJump && !back.hitCeiling);
    EXPECT_EQ(snapshot(back, SDL_Point{0, 0}), kept);
}

TEST(ExactState, TheHashTellsApartStatesThatDifferInOneBit) {
    const ExactState base{100, 400, 0x41cccccdu, 0xc14ccccdu, 360u << kTimerShift};
    for (int word = 0; word < 5; ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            ExactState changed = base;
            std::uint32_t words[5];
            std::memcpy(words, &changed, sizeof words);
            words[word] ^= 1u << bit;
            std::memcpy(&changed, words, sizeof words);
            EXPECT_NE(stateHash(changed), stateHash(base)) << word << ":" << bit;
        }
    }
}

}  // namespace
