#pragma once

// Drives the real game binary: child processes with captured output, a private Xvfb per test,
// the game's window seen through Xlib, real input through XTEST, and screenshots.

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

constexpr Millis kPollInterval{20};  // milliseconds between two looks at the game

// Polls `done` until it holds or `timeout` has passed; says whether it held.
template <typename Done>
bool pollUntil(Millis timeout, Done&& done) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// One change to a child's environment: a value, or nullopt to remove the variable.
struct EnvChange {
    std::string name;
    std::optional<std::string> value;
};

// A child process with stdin on /dev/null and stdout and stderr captured through pipes. It
// gets SIGKILL when the test process dies; the destructor kills and reaps it too.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // `passFd`, when not -1, is handed to the child as its descriptor 3.
    bool start(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
               const std::filesystem::path& cwd, int passFd = -1);
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // Raw wait status once the child has ended within `timeout`.
    std::optional<int> waitExit(Millis timeout);
    void signal(int sig);
    // SIGTERM, a short grace period, then SIGKILL; always reaps.
    void stop();
    // SIGKILL, then reaps.
    void kill();
    const std::string& out();
    const std::string& err();

  private:
    void drain();
    void closePipes();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::optional<int> status_;
};

// "exit N", "signal N" or "still running".
std::string describeStatus(std::optional<int> status);

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

// Whether the process has installed a handler for `sig` (SigCgt in /proc/<pid>/status).
bool catchesSignal(pid_t pid, int sig);

// User plus system CPU time of a process, in seconds, from /proc/<pid>/stat.
std::optional<double> cpuSeconds(pid_t pid);

// A private X server: Xvfb on a display number it picks itself, so tests run side by side.
class XServer {
  public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    bool start(std::string* error);
    void stop();
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

  private:
    Child process_;
    Display* display_ = nullptr;
    std::string name_;
};

constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

// Pixels as 0xRRGGBB, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

bool savePng(const Image& image, const std::filesystem::path& path);

// What a screenshot should show: a colour per pixel, or kAnyColour where any will do.
struct Expected {
    static constexpr std::int64_t kAnyColour = -1;

    int width = 0;
    int height = 0;
    std::vector<std::int64_t> pixels;

    Expected(int width, int height, std::uint32_t fill);
    void set(int x, int y, std::int64_t colour);
    std::int64_t at(int x, int y) const;
    void fillRect(int x, int y, int w, int h, std::int64_t colour);
};

// Empty when `actual` matches; otherwise how many pixels differ, their bounding box and the
// first of them.
std::string differences(const Image& actual, const Expected& expected);

// Bounding box of the pixels that differ, as x, y, w, h; w is 0 when nothing differs.
struct Box {
    int x;
    int y;
    int w;
    int h;
};
Box differingBox(const Image& actual, const Expected& expected);

// The game's top-level windows with this title (WM_NAME or _NET_WM_NAME).
std::vector<Window> windowsTitled(Display* display, const std::string& title);
struct WindowSize {
    int width;
    int height;
    bool viewable;
};
std::optional<WindowSize> windowSize(Display* display, Window window);
std::optional<Image> capture(Display* display, Window window);
// WM_DELETE_WINDOW in a WM_PROTOCOLS client message, as a window manager sends it.
// `count` of them go out in one flush, so the game receives them together.
void sendCloseRequests(Display* display, Window window, int count = 1);
// Keyboard focus and pointer on the window, so that XTEST key presses reach it.
void focus(Display* display, Window window);
void setKey(Display* display, unsigned long keysym, bool down);

// Frames of the sprite sheet composited over a background, as the game draws them.
class Sprite {
  public:
    static constexpr int kSize = 40;  // pixels, a frame's width and height

    bool load(const std::filesystem::path& path, std::string* error);
    // Draws frame 0 at (x, y), and the overlay frame on top when `overlay`. Pixels that are
    // neither opaque nor clear are blended by the renderer, so any colour is accepted there.
    void draw(Expected& scene, int x, int y, bool overlay) const;
    // The first row of frame 0 that holds an opaque pixel.
    int firstOpaqueRow() const;
    // Pixels where the overlay frame is not fully transparent, relative to the frame.
    std::vector<std::pair<int, int>> overlayPixels() const;

  private:
    // RGBA per pixel of the first three frames, row by row, 120 x 40.
    std::vector<std::uint32_t> rgba_;
    std::uint32_t pixel(int frame, int x, int y) const;
};

// The environment every run of the game gets, with `changes` applied on top.
std::vector<EnvChange> gameEnvironment(std::vector<EnvChange> changes);

// Paths the build hands in.
std::filesystem::path gamePath();
std::filesystem::path buildDir();  // the game's folder, holding textures/
std::filesystem::path artefactRoot();

// A fresh empty folder that the destructor removes.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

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
                              Image* shot = nullptr);
    // Watches the window for `duration` and returns the first complaint: the game ending, or
    // a screenshot that `describe` finds fault with.
    template <typename Describe>
    std::string holdsFor(const std::string& label, Millis duration, Describe&& describe);
    std::optional<Image> screenshot();
    void save(const Image& image, const std::string& label);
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
                                    Image* shot) {
    std::optional<Image> last;
    std::string complaint = "no screenshot of the window";
    pollUntil(timeout, [&] {
        std::optional<Image> image = screenshot();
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
    std::optional<Image> last;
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
