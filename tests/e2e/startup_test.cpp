// Start-up without a usable display, and the headless run on SDL's dummy driver.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "game_test.h"

namespace e2e {
namespace {

constexpr Millis kExitTimeout{10000};  // milliseconds
constexpr Millis kCpuWindow{3000};     // milliseconds of waiting screen measured
constexpr double kCpuLimit = 0.25;     // cores; a paced screen needs a few percent
constexpr char kGamePrefix[] = "platform-test: ";
constexpr char kMissingSprite[] = "Couldn't load textures/player.png\n";

// SDL's own message when asked for a video driver it does not have, worked out by SDL in
// this process rather than taken from the game.
std::string unknownDriverError(const char* driver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string error = SDL_GetError();
    SDL_Quit();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    return started ? "(SDL started a driver called " + std::string(driver) + ")" : error;
}

struct StartupCase {
    const char* name;
    std::vector<EnvChange> env;
    // When set, the game's line must end in SDL's error for this driver; otherwise any reason
    // may follow the step.
    const char* unknownDriver;
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

// A start-up that cannot show a window ends at once with status 1 and one line of its own on
// standard error; other lines there come from system libraries.
TEST_P(StartupFailure, ExitsWithStatusOneAndOneLineNamingTheStep) {
    const StartupCase& c = GetParam();
    Child game;
    ASSERT_TRUE(game.start({gamePath().string()}, gameEnvironment(c.env), buildDir()));
    const std::optional<int> status = game.waitExit(kExitTimeout);
    EXPECT_EQ(describeStatus(status), "exit 1");
    EXPECT_EQ(game.out(), "");
    const std::vector<std::string> lines = linesStartingWith(game.err(), kGamePrefix);
    ASSERT_EQ(lines.size(), 1u) << "stderr:\n" << game.err();
    const std::string step = std::string(kGamePrefix) + "SDL_Init: ";
    if (c.unknownDriver != nullptr) {
        EXPECT_EQ(lines[0], step + unknownDriverError(c.unknownDriver));
    } else {
        EXPECT_EQ(lines[0].substr(0, step.size()), step);
        EXPECT_GT(lines[0].size(), step.size()) << "the line gives no reason";
    }
}

const EnvChange kNoDriver{"SDL_VIDEODRIVER", std::nullopt};
const EnvChange kNoWayland{"WAYLAND_DISPLAY", std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailure,
    ::testing::Values(
        StartupCase{"NoDisplay", {{"DISPLAY", std::nullopt}, kNoWayland, kNoDriver}, nullptr},
        // Nothing listens on a display number this high.
        StartupCase{"UnreachableDisplay", {{"DISPLAY", ":65533"}, kNoWayland, kNoDriver}, nullptr},
        StartupCase{"UnknownDriver", {{"SDL_VIDEODRIVER", "no-such-driver"}}, "no-such-driver"}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

double cpuShare(Child& game, Millis window) {
    const auto start = Clock::now();
    const std::optional<double> before = cpuSeconds(game.pid());
    // The measurement window is a poll too: it ends early if the game dies.
    pollUntil(window, [&] { return !game.running(); });
    const std::optional<double> after = cpuSeconds(game.pid());
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!before || !after || !game.running()) {
        return -1.0;
    }
    return (*after - *before) / elapsed;
}

// Under SDL_VIDEODRIVER=dummy the game runs with the software renderer and nothing paces it
// but its own frame deadline. Started where there is no textures/ folder, so the sprite's load
// message shows when level one has begun.
TEST(DummyDriver, RunsPacedAndTwoTerminationSignalsEndIt) {
    TempFolder empty;
    ASSERT_FALSE(empty.path.empty());
    Child game;
    ASSERT_TRUE(game.start(
        {gamePath().string()},
        gameEnvironment({{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", std::nullopt}}), empty.path));
    // SDL turns SIGTERM into a quit request once it has installed its handler in SDL_Init.
    ASSERT_TRUE(pollUntil(kExitTimeout,
                          [&] { return !game.running() || catchesSignal(game.pid(), SIGTERM); }));
    ASSERT_TRUE(game.running()) << describeStatus(game.waitExit(Millis{0})) << "\n" << game.err();

    const double waiting = cpuShare(game, kCpuWindow);
    ASSERT_GE(waiting, 0.0) << "the game ended: " << game.err();
    EXPECT_LT(waiting, kCpuLimit) << "cores used by the waiting screen";
    EXPECT_EQ(game.out(), "") << "the sprite is loaded only when level one starts";

    game.signal(SIGTERM);
    EXPECT_TRUE(pollUntil(kExitTimeout, [&] { return game.out() == kMissingSprite; }))
        << "stdout: \"" << game.out() << "\"";
    EXPECT_TRUE(game.running()) << "one SIGTERM only leaves the waiting screen";

    const double level = cpuShare(game, kCpuWindow);
    ASSERT_GE(level, 0.0) << "the game ended: " << game.err();
    EXPECT_LT(level, kCpuLimit) << "cores used by level one";

    game.signal(SIGTERM);
    EXPECT_EQ(describeStatus(game.waitExit(kExitTimeout)), "exit 0") << game.err();
    EXPECT_EQ(game.out(), kMissingSprite);
}

}  // namespace
}  // namespace e2e
