#include "game_test.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace e2e {

constexpr std::uint32_t kBackground = argb(0, 0, 100);  // both screens' top-left pixel

std::vector<EnvChange> gameEnvironment(std::vector<EnvChange> changes) {
#ifdef PLATFORM_E2E_SANITIZED
    // LeakSanitizer's exit-time scan of the game crashes now and then in its own tracer while
    // Mesa's and SDL's threads wind down, and it reports what Mesa's unloaded GL driver still
    // held. The game's code is leak-checked by the in-process tests; here ASan and UBSan stay on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    changes.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
#endif
    return changes;
}

std::filesystem::path gamePath() {
    return PLATFORM_GAME_PATH;
}

std::filesystem::path buildDir() {
    return gamePath().parent_path();
}

std::filesystem::path artefactRoot() {
    return PLATFORM_E2E_ARTEFACTS;
}

void GameTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    artefacts_ = artefactRoot() / name;
    std::error_code ignored;
    std::filesystem::remove_all(artefacts_, ignored);
    std::filesystem::create_directories(artefacts_);
    std::string error;
    ASSERT_TRUE(x_.start(&error)) << error;
}

void GameTest::TearDown() {
    game.kill();
    const bool failed = HasFailure();
    if (failed && game.started()) {
        std::ofstream(artefacts_ / "stdout.txt") << game.out();
        std::ofstream(artefacts_ / "stderr.txt") << game.err();
    }
    x_.stop();
    if (!failed) {
        std::error_code ignored;
        std::filesystem::remove_all(artefacts_, ignored);
    }
}

void GameTest::startGame(const std::filesystem::path& cwd) {
    ASSERT_TRUE(
        game.start({gamePath().string()},
                   gameEnvironment({x_.displayVariable(), {"SDL_VIDEODRIVER", std::nullopt}}), cwd))
        << "cannot start " << gamePath();
}

Window GameTest::waitForWindow() {
    // SDL replaces its first window with one that suits OpenGL when the renderer is made, so
    // the window counts only once the game has drawn into it.
    const std::optional<Window> found =
        support::waitForWindow(display(), "Platform Test!", kStartTimeout, [&](Window window) {
            const std::optional<Picture> image = capture(display(), window);
            return image && image->at(0, 0) == kBackground;
        });
    if (!found) {
        ADD_FAILURE() << windowsTitled(display(), "Platform Test!").size()
                      << " windows titled \"Platform Test!\", none drawn in dark blue; game "
                      << describeStatus(game.waitExit(Millis{0})) << ", stderr: " << game.err();
        return 0;
    }
    window_ = *found;
    return window_;
}

std::optional<Picture> GameTest::screenshot() {
    if (window_ == 0) {
        return std::nullopt;
    }
    return capture(display(), window_);
}

void GameTest::save(const Picture& image, const std::string& label) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", saved_++);
    // A screenshot that cannot be saved only leaves less to look at; the test goes on.
    static_cast<void>(support::savePng(image, artefacts_ / (prefix + label + ".png")));
}

}  // namespace e2e
