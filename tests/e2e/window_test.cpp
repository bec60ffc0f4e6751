// The window, its two screen phases and close requests, and a sprite sheet that cannot be
// used.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "files.h"
#include "game_test.h"
#include "scene.h"

namespace e2e {
namespace {

constexpr Millis kScreenTimeout{10000};  // milliseconds for an expected screen to appear
constexpr Millis kSteadyTime{500};       // milliseconds a screen must stay as it is
constexpr char kMissingSprite[] = "Couldn't load textures/player.png\n";

using GameWindow = SpriteGameTest;

TEST_F(GameWindow, WaitingScreenThenLevelOneThenQuitOnTheSecondCloseRequest) {
    startGame(buildDir());
    const Window window = waitForWindow();
    ASSERT_NE(window, 0u);
    const std::optional<WindowSize> size = windowSize(display(), window);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);

    const Expected waiting = waitingScreen();
    auto isWaiting = [&](const Picture& image) { return differences(image, waiting); };
    ASSERT_EQ(waitForScreen("waiting-screen", kScreenTimeout, isWaiting), "");
    EXPECT_EQ(holdsFor("waiting-screen-held", kSteadyTime, isWaiting), "")
        << "the waiting screen lasts until a close request";

    sendCloseRequests(display(), window);
    const Expected level = levelWithPlayer(sprite, 0, kSpawnX, kRestY);
    EXPECT_EQ(waitForScreen("level-one", kScreenTimeout,
                            [&](const Picture& image) { return differences(image, level); }),
              "");
    EXPECT_TRUE(game.running()) << "the first close request ends only the waiting screen";
    EXPECT_EQ(windowsTitled(display(), "Platform Test!"), std::vector<Window>{window})
        << "level one is drawn in the same window";

    sendCloseRequests(display(), window);
    EXPECT_EQ(describeStatus(game.waitExit(kExitTimeout)), "exit 0") << game.err();
    EXPECT_EQ(game.out(), "");
}

// All requests drained in one waiting-screen frame count as one.
TEST_F(GameWindow, CloseRequestsArrivingTogetherCountAsOne) {
    const Window window = startAtWaitingScreen(buildDir());
    ASSERT_NE(window, 0u);

    // Stopped, the game cannot read one request before the others have reached its socket;
    // once running again it drains them in one frame.
    game.signal(SIGSTOP);
    sendCloseRequests(display(), window, 3);
    XSync(display(), False);
    std::this_thread::sleep_for(kPollInterval);
    game.signal(SIGCONT);
    const Expected level = levelWithPlayer(sprite, 0, kSpawnX, kRestY);
    auto isLevel = [&](const Picture& image) { return differences(image, level); };
    ASSERT_EQ(waitForScreen("level-one", kScreenTimeout, isLevel), "");
    EXPECT_EQ(holdsFor("level-one-held", kSteadyTime, isLevel), "");

    sendCloseRequests(display(), window);
    EXPECT_EQ(describeStatus(game.waitExit(kExitTimeout)), "exit 0") << game.err();
}

// The sprite sheet is the game's one input. What cannot be decoded is reported on standard
// output when level one starts; the level runs regardless.
struct SheetCase {
    const char* name;
    void (*make)(const std::filesystem::path& folder);
    const char* out;
};

void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

void writeSheet(const std::filesystem::path& folder, int width, int height) {
    std::filesystem::create_directories(folder / "textures");
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(sheet, nullptr) << SDL_GetError();
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 0, 255, 255));
    EXPECT_EQ(IMG_SavePNG(sheet, (folder / "textures" / "player.png").c_str()), 0)
        << IMG_GetError();
    SDL_FreeSurface(sheet);
}

const SheetCase kSheetCases[] = {
    {"NoTexturesFolder", [](const std::filesystem::path&) {}, kMissingSprite},
    {"MissingFile",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder / "textures");
     },
     kMissingSprite},
    {"EmptyFile",
     [](const std::filesystem::path& folder) {
         EXPECT_TRUE(support::writeFile(folder / "textures/player.png", ""));
     },
     kMissingSprite},
    // The real sheet cut off halfway through its image data.
    {"Truncated",
     [](const std::filesystem::path& folder) {
         const std::string bytes = support::readFile(gameSpriteSheet());
         ASSERT_GT(bytes.size(), 100u);
         EXPECT_TRUE(
             support::writeFile(folder / "textures/player.png", bytes.substr(0, bytes.size() / 2)));
     },
     kMissingSprite},
    {"NotAPng",
     [](const std::filesystem::path& folder) {
         EXPECT_TRUE(support::writeFile(folder / "textures/player.png",
                                        "this is a text file, not an image\n"));
     },
     kMissingSprite},
    {"DirectoryInItsPlace",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder / "textures/player.png");
     },
     kMissingSprite},
    // Decodes, but holds less than the three 40 x 40 frames; nothing is reported.
    {"SmallSheet", [](const std::filesystem::path& folder) { writeSheet(folder, 60, 20); }, ""},
    {"OnePixelSheet", [](const std::filesystem::path& folder) { writeSheet(folder, 1, 1); }, ""},
};

class BadSheet : public SceneGameTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(BadSheet, ReportsWhatCannotBeDecodedAndKeepsRunningTheLevel) {
    const SheetCase& c = GetParam();
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    c.make(folder.path);
    if (HasFatalFailure()) {
        return;
    }
    const Window window = startAtWaitingScreen(folder.path);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(game.out(), "") << "nothing is loaded before level one";

    sendCloseRequests(display(), window);
    // An unusable sheet draws nothing; a small one draws something in the player's square
    // once the player has landed, and nothing anywhere else.
    Expected level = levelScene(0);
    if (std::string(c.out).empty()) {
        level.fill(SDL_Rect{kSpawnX, kRestY, Sprite::kSize, Sprite::kSize}, Expected::kAnyColour);
    }
    auto isLevel = [&](const Picture& image) { return differences(image, level); };
    EXPECT_EQ(waitForScreen("level-one", kScreenTimeout, isLevel), "");
    EXPECT_EQ(holdsFor("level-one-held", kSteadyTime, isLevel), "");
    EXPECT_EQ(game.out(), c.out);

    sendCloseRequests(display(), window);
    EXPECT_EQ(describeStatus(game.waitExit(kExitTimeout)), "exit 0") << game.err();
    EXPECT_EQ(game.out(), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSheet, ::testing::ValuesIn(kSheetCases),
                         [](const ::testing::TestParamInfo<SheetCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace e2e
