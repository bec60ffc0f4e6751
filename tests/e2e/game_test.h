#pragma once

// The real game binary under test: started in a private Xvfb per test, its window found once
// it draws, watched through screenshots, and its output and screenshots kept when a test fails.

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include "child.h"
#include "picture.h"
#include "picture_compare.h"
#include "process_info.h"
#include "temp_folder.h"
#include "wait.h"
#include "x_input.h"
#include "x_server.h"
#include "x_window.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using support::argb;
using support::capture;
using support::catchesSignal;
using support::Child;
using support::Clock;
using support::cpuSeconds;
using support::describeStatus;
using support::differences;
using support::differingBox;
using support::EnvChange;
using support::Expected;
using support::focus;
using support::kPollInterval;
using support::linesStartingWith;
using support::Millis;
using support::Picture;
using support::pollUntil;
using support::sendCloseRequests;
using support::setKey;
using support::TempFolder;
using support::windowSize;
using support::WindowSize;
using support::windowsTitled;
using support::XServer;

// The environment every run of the game gets, with `changes` applied on top.
std::vector<EnvChange> gameEnvironment(std::vector<EnvChange> changes);

// Paths the build hands in.
std::filesystem::path gamePath();
std::filesystem::path buildDir();  // the game's folder, holding textures/
std::filesystem::path artefactRoot();

// A test that runs the game against its own Xvfb. Screenshots and the game's output go to
// <build>/e2e-artifacts/<test>/, kept when the test fails.
class GameTest : public ::testing::Test {
  protected:
    static constexpr Millis kStartTimeout{10000};  // milliseconds
    static constexpr Millis kExitTimeout{10000};   // milliseconds

    void SetUp() override;
    void TearDown() override;

    // Starts the game on the test's display from `cwd`.
    void startGame(const std::filesystem::path& cwd);
    // The one window titled "Platform Test!", once the game draws into it; 0 (and a failure)
    // if it does not.
    Window waitForWindow();
    // Polls screenshots until `describe` finds nothing wrong with one (returns ""); the last
    // screenshot is saved under `label` and kept in `shot`. Returns the last complaint.
    template <typename Describe>
    std::string waitForScreen(const std::string& label, Millis timeout, Describe&& describe,
                              Picture* shot = nullptr);
    // Watches the window for `duration` and returns the first complaint: the game ending, or
    // a screenshot that `describe` finds fault with.
    template <typename Describe>
    std::string holdsFor(const std::string& label, Millis duration, Describe&& describe);
    std::optional<Picture> screenshot();
    void save(const Picture& image, const std::string& label);
    Display* display() const { return x_.display(); }
    Window window() const { return window_; }

    Child game;

  private:
    XServer x_;
    Window window_ = 0;
    std::filesystem::path artefacts_;
    int saved_ = 0;
};

template <typename Describe>
std::string GameTest::waitForScreen(const std::string& label, Millis timeout, Describe&& describe,
                                    Picture* shot) {
    std::optional<Picture> last;
    std::string complaint = "no screenshot of the window";
    pollUntil(timeout, [&] {
        std::optional<Picture> image = screenshot();
        if (!image) {
            return false;
        }
        last = std::move(image);
        complaint = describe(*last);
        return complaint.empty();
    });
    if (last) {
        save(*last, label);
        if (shot != nullptr) {
            *shot = *last;
        }
    }
    return complaint;
}

template <typename Describe>
std::string GameTest::holdsFor(const std::string& label, Millis duration, Describe&& describe) {
    std::string complaint;
    std::optional<Picture> last;
    pollUntil(duration, [&] {
        if (!game.running()) {
            complaint = "the game ended: " + describeStatus(game.waitExit(Millis{0}));
            return true;
        }
        last = screenshot();
        complaint = last ? describe(*last) : "no screenshot of the window";
        return !complaint.empty();
    });
    if (last) {
        save(*last, label);
    }
    return complaint;
}

}  // namespace e2e
