#include "player_fixture.h"
#include "render_fixture.h"

#include <string>

constexpr int kSize = 40;            // pixels, the player's width and height
constexpr int kOverlayPaint = 20;    // pixels, the overlay frame is opaque only in its left half
constexpr int kPowerupFrames = 360;  // frames

namespace {

using playertest::Keys;
using playertest::PlayerTest;
using playertest::sameFloat;
using render::Picture;
using render::readWindow;
using render::samePicture;

using PlayerFrame = PlayerTest;

#include "motion_values.inc"

// Colours as SDL_PIXELFORMAT_ARGB8888 values.
constexpr Uint32 kBackground = 0xFF000064;  // the level's dark blue (0, 0, 100)
constexpr Uint32 kNormal = 0xFFFF0000;      // opaque red
constexpr Uint32 kOverlay = 0xFF00FF00;     // opaque green
constexpr Uint32 kPowered = 0xFFFFFFFF;     // opaque white
constexpr Uint32 kClear = 0x00000000;       // fully transparent

// A sprite sheet written at test time: the normal frame red, the powered frame white, the overlay
// frame green on its left half and transparent on its right half. Where the overlay lands over a
// sprite, the left half shows green and the right half the sprite beneath; drawn alone, its right
// half would show the background.
class TestSheet {
  public:
    render::TempFolder folder{"player-sheet"};
    std::string path = folder.file("sheet.png").string();

    TestSheet() {
        Picture sheet(3 * kSize, kSize, kClear);
        sheet.fill(SDL_Rect{0, 0, kSize, kSize}, kNormal);
        sheet.fill(SDL_Rect{kSize, 0, kOverlayPaint, kSize}, kOverlay);
        sheet.fill(SDL_Rect{kSize + kOverlayPaint, 0, kSize - kOverlayPaint, kSize}, kClear);
        sheet.fill(SDL_Rect{2 * kSize, 0, kSize, kSize}, kPowered);
        EXPECT_TRUE(support::savePng(sheet, path));
    }
};

// The sprite as the player draws it at (x, y): its frame, and the overlay over it if drawn.
void paintSprite(Picture& picture, int x, int y, Uint32 frame, bool overlay) {
    picture.fill(SDL_Rect{x, y, kSize, kSize}, frame);
    if (overlay) {
        picture.fill(SDL_Rect{x, y, kOverlayPaint, kSize}, kOverlay);
    }
}

Uint32 pixelAt(SDL_Renderer* renderer, int x, int y) {
    Uint32 c = 0;
    SDL_Rect one{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &c, 4), 0);
    return c;
}

// Loads the test sheet into the player and clears the window to the level's dark blue.
class FrameScene {
  public:
    TestSheet sheet;
    SDL_Renderer* renderer;

    FrameScene(Player& player, SDL_Renderer* r) : renderer(r) {
        player.texture.loadTexture(sheet.path);
        EXPECT_EQ(player.texture.getWidth(), 3 * kSize);
    }
    void clear() { render::clearTo(renderer, kBackground); }
};

TEST_F(PlayerFrame, FirstCallSpawnsAndLaterCallsDoNot) {
    FrameScene scene(player, video.renderer);
    const Keys none("");
    player.posX = -5000;
    player.posY = 7000;

    scene.clear();
    player.print(100, 100, 0, none.state);
    EXPECT_FALSE(player.spawnPending);
    EXPECT_EQ(player.prevX, 100);
    EXPECT_EQ(player.prevY, 100);
    EXPECT_EQ(player.rect.x, 100);
    EXPECT_EQ(player.rect.y, 100);
    EXPECT_EQ(player.rect.w, kSize);
    EXPECT_EQ(player.rect.h, kSize);
    // At rest the first step's fall (dy -0.2048) moves nothing.
    EXPECT_EQ(player.posX, 100);
    EXPECT_EQ(player.posY, 100);
    Picture expected = render::windowPicture(kBackground);
    paintSprite(expected, 100, 100, kNormal, false);
    EXPECT_TRUE(samePicture(readWindow(video.renderer), expected));

    scene.clear();
    player.print(300, 50, 0, none.state);
    EXPECT_EQ(player.prevX, 100);
    EXPECT_EQ(player.prevY, 100);
    EXPECT_EQ(player.posX, 100);
    EXPECT_EQ(player.posY, 100);
    EXPECT_TRUE(samePicture(readWindow(video.renderer), expected));
}

struct DrawCase {
    const char* situation;
    int powerTimer;
    bool sprinting;
    int cameraX;  // pixels
    Uint32 frame;
    bool overlay;
    int timerAfter;
    float velXAfter;  // pixels per second after one step with right held from rest
};

// The player stands at (200, 300). velX after one step with right held is 12.8 (200 x 0.016f
// x 4 in double, rounded to float) with the normal limits and 16 (250 x 0.016f x 4 =
// 16.0000008, rounded) with the power-up's: kRunStep and kPoweredRunStep of the model.
const DrawCase kDrawCases[] = {
    {"timer 0, not sprinting", 0, false, 0, kNormal, false, 0, kRunStep},
    {"timer 0, sprinting", 0, true, 30, kNormal, true, 0, kRunStep},
    {"timer 360", kPowerupFrames, false, 0, kPowered, true, 359, kPoweredRunStep},
    {"timer 2", 2, false, 150, kPowered, true, 1, kPoweredRunStep},
    {"timer 1, not sprinting", 1, false, 0, kPowered, false, 0, kRunStep},
    {"timer 1, sprinting", 1, true, 0, kPowered, true, 0, kRunStep},
    {"timer -1 counts as running", -1, false, 0, kPowered, false, -2, kRunStep},
    {"camera past the player's left edge", 0, true, 210, kNormal, true, 0, kRunStep},
    {"camera past the whole sprite", kPowerupFrames, false, 260, kPowered, true, 359,
     kPoweredRunStep},
};

TEST_F(PlayerFrame, DrawsTheClipsOfTheTimerAndSprintAtTheCameraOffset) {
    FrameScene scene(player, video.renderer);
    const Keys right("R");
    player.spawnPending = false;
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.situation);
        player.posX = 200;
        player.posY = 300;
        player.velX = 0.0f;
        player.velY = 0.0f;
        player.onGround = false;
        player.powerTimer = c.powerTimer;
        player.sprinting = c.sprinting;

        scene.clear();
        player.print(0, 0, c.cameraX, right.state);

        Picture expected = render::windowPicture(kBackground);
        paintSprite(expected, 200 - c.cameraX, 300, c.frame, c.overlay);
        EXPECT_TRUE(samePicture(readWindow(video.renderer), expected));
        EXPECT_EQ(player.powerTimer, c.timerAfter);
        EXPECT_PRED_FORMAT2(sameFloat, player.velX, c.velXAfter);
    }
}

TEST_F(PlayerFrame, OverlayFollowsThePreviousFramesMotion) {
    FrameScene scene(player, video.renderer);
    const Keys sprint("RS");
    player.spawnPending = false;
    player.posX = 200;
    player.posY = 300;

    // On the ground with shift held, this frame's motion sprints, but the drawing came first.
    player.onGround = true;
    scene.clear();
    player.print(0, 0, 0, sprint.state);
    EXPECT_TRUE(player.sprinting);
    Picture plain = render::windowPicture(kBackground);
    paintSprite(plain, 200, 300, kNormal, false);
    EXPECT_TRUE(samePicture(readWindow(video.renderer), plain));

    // In the air without a sprint jump this motion does not sprint, but the drawing still shows
    // the last one.
    scene.clear();
    player.print(0, 0, 0, sprint.state);
    EXPECT_FALSE(player.sprinting);
    Picture overlaid = render::windowPicture(kBackground);
    paintSprite(overlaid, player.prevX, player.prevY, kNormal, true);
    EXPECT_TRUE(samePicture(readWindow(video.renderer), overlaid));
}

TEST_F(PlayerFrame, TimerCountsDownToTheLastPoweredFrame) {
    FrameScene scene(player, video.renderer);
    const Keys right("R");
    player.spawnPending = false;
    player.posX = 200;
    player.posY = 300;
    player.powerTimer = 3;

    struct Frame {
        Uint32 frame;
        bool overlay;
        int timerAfter;
        float velX;  // pixels per second
    };
    // velX from the motion model: +16 while the timer left by the countdown is above 0, then
    // +12.8 (0x1.99999a...p+3 in double) rounded to float.
    const Frame frames[] = {
        {kPowered, true, 2, kCountdownRun[0]},
        {kPowered, true, 1, kCountdownRun[1]},
        {kPowered, false, 0, kCountdownRun[2]},
        {kNormal, false, 0, kCountdownRun[3]},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(::testing::Message() << "frame " << ++n);
        scene.clear();
        player.print(0, 0, 0, right.state);
        Picture expected = render::windowPicture(kBackground);
        paintSprite(expected, player.prevX, player.prevY, f.frame, f.overlay);
        EXPECT_TRUE(samePicture(readWindow(video.renderer), expected));
        EXPECT_EQ(player.powerTimer, f.timerAfter);
        EXPECT_PRED_FORMAT2(sameFloat, player.velX, f.velX);
    }
}

TEST_F(PlayerFrame, PowerUpLastsItsFramesWithTheOverlayInAllButTheLast) {
    FrameScene scene(player, video.renderer);
    const Keys none("");
    player.spawnPending = false;
    player.posX = 200;
    player.posY = 300;
    player.powerTimer = kPowerupFrames;

    int powered = 0;
    int overlaid = 0;
    for (int frame = 0; frame < kPowerupFrames + 2; ++frame) {
        // Stands still: the fall is reset as a block under the player would.
        player.posY = 300;
        player.velY = 0.0f;
        scene.clear();
        player.print(0, 0, 0, none.state);
        const Uint32 left = pixelAt(video.renderer, 200, 310);
        const Uint32 right = pixelAt(video.renderer, 200 + kSize - 1, 310);
        if (right == kPowered) {
            ++powered;
        } else {
            EXPECT_EQ(right, kNormal);
        }
        if (left == kOverlay) {
            ++overlaid;
        }
    }
    EXPECT_EQ(powered, kPowerupFrames);
    EXPECT_EQ(overlaid, kPowerupFrames - 1);
    EXPECT_EQ(player.powerTimer, 0);
}

TEST_F(PlayerFrame, RectKeepsTheStartOfTheFrame) {
    const Keys right("R");
    player.spawnPending = false;
    player.posX = 200;
    player.posY = 300;
    player.velX = 200.0f;
    player.velY = 500.0f;

    player.print(0, 0, 0, right.state);
    // 200 x 0.016 = 3.2 right; velY 500 - 12.8 = 487.2, x 0.016 = 7.8 up, rounded to 8.
    EXPECT_EQ(player.posX, 203);
    EXPECT_EQ(player.posY, 292);
    EXPECT_EQ(player.prevX, 200);
    EXPECT_EQ(player.prevY, 300);
    const SDL_Rect r = player.getRectangle();
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 300);
    EXPECT_EQ(r.w, kSize);
    EXPECT_EQ(r.h, kSize);
}

TEST_F(PlayerFrame, ContactFlagsAreReadByTheMotionThenCleared) {
    struct FlagCase {
        const char* situation;
        bool onGround;
        bool hitCeiling;
        float velYAfter;  // pixels per second
    };
    // With space held: a jump gives 500 less 800 x 0.016f (12.8000006 in double), rounded to
    // float; no jump gives the gravity alone.
    const FlagCase cases[] = {
        {"on the ground", true, false, kTakeOff},
        {"on the ground under a ceiling", true, true, kGravityStep},
        {"under a ceiling in the air", false, true, kGravityStep},
    };
    const Keys jump("J");
    player.spawnPending = false;
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.situation);
        player.posX = 200;
        player.posY = 300;
        player.velY = 0.0f;
        player.onGround = c.onGround;
        player.hitCeiling = c.hitCeiling;
        player.print(0, 0, 0, jump.state);
        EXPECT_PRED_FORMAT2(sameFloat, player.velY, c.velYAfter);
        EXPECT_FALSE(player.onGround);
        EXPECT_FALSE(player.hitCeiling);
    }
}

}  // namespace
