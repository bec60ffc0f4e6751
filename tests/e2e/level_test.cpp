// Level one played with real key presses: walking, jumping and the scrolling view.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "game_test.h"
#include "scene.h"

namespace e2e {
namespace {

constexpr Millis kScreenTimeout{10000};  // milliseconds for an expected screen to appear
constexpr Millis kSteadyTime{300};       // milliseconds a resting screen must stay as it is
constexpr Millis kJumpTimeout{5000};     // milliseconds for a jump to leave and regain ground
constexpr Millis kScrollTimeout{20000};  // milliseconds to get past the pillars
constexpr Millis kStuckTime{150};        // milliseconds of an unchanged window that mean stuck
constexpr int kStandingJumpRise = 152;   // pixels from the ground to the top of a standing jump
constexpr int kClearJumpRise = 100;      // pixels that any real jump rises past
constexpr int kScrollGoal = 40;          // pixels the view must scroll
constexpr int kScreenMiddle = 320;       // pixels, where a scrolling view keeps the player
constexpr int kScrollLead = 10;          // pixels the player may be drawn ahead of the middle

class LevelOne : public SpriteGameTest {
  protected:
    // Leaves the waiting screen and waits for the player to land at its spawn x; the window
    // then has the focus.
    void enterLevel() {
        window = startAtWaitingScreen(buildDir());
        ASSERT_NE(window, 0u);
        sendCloseRequests(display(), window);
        const Expected landed = levelWithPlayer(sprite, 0, kSpawnX, kRestY);
        ASSERT_EQ(waitForScreen("landed", kScreenTimeout,
                                [&](const Picture& image) { return differences(image, landed); }),
                  "");
        focus(display(), window);
    }

    void quit() {
        sendCloseRequests(display(), window);
        EXPECT_EQ(describeStatus(game.waitExit(kExitTimeout)), "exit 0") << game.err();
        EXPECT_EQ(game.out(), "");
    }

    // The player's screen y when the image shows level one at camera 0 with nothing but the
    // player drawn at x `x`.
    std::optional<int> playerY(const Picture& image, int x) const {
        const SDL_Rect box = differingBox(image, levelScene(0));
        if (box.w == 0) {
            return std::nullopt;
        }
        const int y = box.y - sprite.firstOpaqueRow();
        if (!differences(image, levelWithPlayer(sprite, 0, x, y)).empty()) {
            return std::nullopt;
        }
        return y;
    }

    Window window = 0;
};

TEST_F(LevelOne, SpaceJumpsStraightUpAndLandsWhereItStarted) {
    enterLevel();
    ASSERT_FALSE(HasFatalFailure());

    setKey(display(), XK_space, true);
    int highest = kRestY;
    bool rising = false;
    std::string unexpected;
    const std::string left =
        waitForScreen("jump-started", kJumpTimeout, [&](const Picture& image) -> std::string {
            const std::optional<int> y = playerY(image, kSpawnX);
            rising = y && *y < kRestY;
            return rising ? "" : "the player has not left the ground";
        });
    // Released at once, so that landing does not start a second jump.
    setKey(display(), XK_space, false);
    ASSERT_EQ(left, "");

    const Expected landed = levelWithPlayer(sprite, 0, kSpawnX, kRestY);
    const std::string back =
        waitForScreen("jump-landed", kJumpTimeout, [&](const Picture& image) -> std::string {
            const std::optional<int> y = playerY(image, kSpawnX);
            if (!y) {
                unexpected = differences(image, levelScene(0));
                save(image, "jump-off-course");
                return std::string("the player is not where a straight jump puts it");
            }
            highest = std::min(highest, *y);
            return *y == kRestY ? "" : "the player is in the air";
        });
    EXPECT_EQ(back, "") << unexpected;
    EXPECT_EQ(holdsFor("after-jump", kSteadyTime,
                       [&](const Picture& image) { return differences(image, landed); }),
              "");
    EXPECT_LE(highest, kRestY - kClearJumpRise) << "highest screen y seen";
    EXPECT_GE(highest, kRestY - kStandingJumpRise) << "highest screen y seen";
    quit();
}

struct WalkCase {
    const char* name;
    bool sprint;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class WalkRight : public LevelOne, public ::testing::WithParamInterface<WalkCase> {};

// From x 100 the player walks into the pillar at 160 and stops flush against it at 120; the
// view does not move. Sprinting draws the overlay frame over the player.
TEST_P(WalkRight, HoldingRightWalksUpToTheFirstPillar) {
    const bool sprint = GetParam().sprint;
    enterLevel();
    ASSERT_FALSE(HasFatalFailure());

    if (sprint) {
        setKey(display(), XK_Shift_L, true);
    }
    setKey(display(), XK_Right, true);
    const Expected atPillar = levelWithPlayer(sprite, 0, kFirstPillarStop, kRestY, sprint);
    auto isAtPillar = [&](const Picture& image) { return differences(image, atPillar); };
    Picture shot;
    EXPECT_EQ(waitForScreen("at-pillar", kScreenTimeout, isAtPillar, &shot), "");
    EXPECT_EQ(holdsFor("held-at-pillar", kSteadyTime, isAtPillar), "");

    // The overlay pixels are blended, so they only have to differ from the plain frame.
    const Expected plain = levelWithPlayer(sprite, 0, kFirstPillarStop, kRestY, false);
    int changed = 0;
    for (const auto& [x, y] : sprite.overlayPixels()) {
        const int screenX = kFirstPillarStop + x;
        const int screenY = kRestY + y;
        changed += plain.at(screenX, screenY) != shot.at(screenX, screenY) ? 1 : 0;
    }
    if (sprint) {
        EXPECT_GT(changed, 0) << "no overlay drawn while sprinting";
    } else {
        EXPECT_EQ(changed, 0) << "overlay drawn while walking";
    }

    setKey(display(), XK_Right, false);
    setKey(display(), XK_Shift_L, false);
    quit();
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkRight,
                         ::testing::Values(WalkCase{"Walking", false}, WalkCase{"Sprinting", true}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return info.param.name;
                         });

// Finds the camera position an image shows: the level matches it everywhere but a square the
// size of the player. The bottom row, which the player never covers on the ground, gives the
// candidates: where the left strip ends (640 - camera) or the right strip begins (800 - camera).
std::optional<int> cameraOf(const Picture& image) {
    constexpr int kBottom = kWindowHeight - 1;
    std::vector<int> candidates{0, kCameraMax};
    for (int x = 0; x < kWindowWidth; ++x) {
        const bool green = image.at(x, kBottom) == kGreen;
        const bool wasGreen = x > 0 && image.at(x - 1, kBottom) == kGreen;
        if (x > 0 && wasGreen && !green) {
            candidates.push_back(layout::kLeftGround.x + layout::kLeftGround.w - x);
        }
        if (green && !wasGreen) {
            candidates.push_back(layout::kRightGround.x - x);
        }
    }
    for (const int camera : candidates) {
        if (camera < 0 || camera > kCameraMax) {
            continue;
        }
        const SDL_Rect box = differingBox(image, levelScene(camera));
        if (box.w <= Sprite::kSize && box.h <= Sprite::kSize) {
            return camera;
        }
    }
    return std::nullopt;
}

// Holding Right, with a jump whenever the player is stuck (against a pillar, say), carries
// the player past the middle of the window, and from there the view scrolls with it.
TEST_F(LevelOne, HoldingRightPastTheMiddleScrollsTheView) {
    enterLevel();
    ASSERT_FALSE(HasFatalFailure());

    setKey(display(), XK_Right, true);
    std::optional<Picture> previous;
    auto unchangedSince = Clock::now();
    bool spaceDown = false;
    int jumps = 0;
    std::string playerOffCentre;
    std::optional<Picture> scrolled;
    pollUntil(kScrollTimeout, [&] {
        std::optional<Picture> image = screenshot();
        if (!image) {
            return false;
        }
        const std::optional<int> camera = cameraOf(*image);
        if (camera && *camera >= kScrollGoal) {
            scrolled = image;
            // Where the player is drawn: whatever differs from the level.
            const SDL_Rect box = differingBox(*image, levelScene(*camera));
            if (box.w == 0 || box.x < kScreenMiddle ||
                box.x + box.w > kScreenMiddle + kScrollLead + Sprite::kSize) {
                playerOffCentre = "player drawn within x " + std::to_string(box.x) + ".." +
                                  std::to_string(box.x + box.w) + " at camera " +
                                  std::to_string(*camera);
            }
            return true;
        }
        const bool same = previous && previous->pixels == image->pixels;
        if (!same) {
            unchangedSince = Clock::now();
            if (spaceDown) {
                // The jump has begun; landing must not start another.
                setKey(display(), XK_space, false);
                spaceDown = false;
            }
        } else if (!spaceDown && Clock::now() - unchangedSince >= kStuckTime) {
            save(*image, "stuck-" + std::to_string(jumps));
            setKey(display(), XK_space, true);
            spaceDown = true;
            ++jumps;
        }
        previous = std::move(image);
        return false;
    });
    setKey(display(), XK_space, false);
    setKey(display(), XK_Right, false);
    if (previous) {
        save(*previous, "last-before-scroll");
    }
    ASSERT_TRUE(scrolled) << "the view never scrolled " << kScrollGoal << " pixels; " << jumps
                          << " jumps";
    save(*scrolled, "scrolled");
    EXPECT_GE(jumps, 1) << "the pillars should have stopped the player";
    EXPECT_EQ(playerOffCentre, "");
    quit();
}

}  // namespace
}  // namespace e2e
