// The lab end to end: the real binary in a private 1280 x 720 Xvfb, played with real key
// presses through XTEST and closed as a window manager closes it; what it saves is checked
// against the replay tool.
#include "child.h"
#include "files.h"
#include "picture.h"
#include "process_info.h"
#include "temp_folder.h"
#include "x_input.h"
#include "x_server.h"
#include "x_window.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using support::Millis;

constexpr const char* kLab = LAB_BINARY;
constexpr const char* kReplay = REPLAY_BINARY;
constexpr const char* kGame = GAME_BINARY;
constexpr const char* kGolden = REPLAY_GOLDEN_DIR "/power-up.script";
constexpr const char* kTitle = "Platform Test! lab";
constexpr const char* kScreen = "1280x720x24";  // the smallest screen the lab is made for
constexpr int kScreenWidth = 1280;              // pixels
constexpr int kScreenHeight = 720;              // pixels
constexpr int kViewWidth = 640;                 // pixels, the game's view in the window
constexpr int kViewHeight = 480;                // pixels
constexpr int kGoldenFrames = 211;
constexpr Millis kStartTimeout{15000};
constexpr Millis kExitTimeout{20000};
constexpr Millis kTap{40};          // a key held for a press and release
constexpr Millis kSettle{150};      // several of the lab's frames
constexpr Millis kHeldAround{600};  // a modifier held before and after a click
constexpr std::uint32_t kRgb = 0x00FFFFFF;
constexpr std::uint32_t kOutline = 0xFF00FF;   // edit mode's outline of an object: magenta
constexpr std::uint32_t kSelected = 0xFFFFFF;  // and of the object selected: white
// Pixels in the window: the panel's tab of movement parameters, and two of its inputs.
constexpr int kParametersTabX = 760;
constexpr int kParametersTabY = 383;
constexpr int kFieldX = 700;
constexpr int kTopSpeedFieldY = 475;
constexpr int kGravityFieldY = 567;

namespace {

using support::lines;

// The keys column of a trace's rows.
std::vector<std::string> keysColumn(const std::vector<std::string>& trace) {
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        const std::size_t first = trace[i].find(',');
        keys.push_back(trace[i].substr(first + 1, trace[i].find(',', first + 1) - first - 1));
    }
    return keys;
}

bool contains(const std::vector<std::string>& keys, const std::string& wanted) {
    return std::find(keys.begin(), keys.end(), wanted) != keys.end();
}

std::vector<support::EnvChange> labEnvironment(const std::string& display) {
    std::vector<support::EnvChange> env{{"DISPLAY", display},
                                        {"SDL_VIDEODRIVER", std::nullopt},
                                        {"SDL_RENDER_DRIVER", std::nullopt}};
#ifdef PLATFORM_E2E_SANITIZED
    // LeakSanitizer's exit-time scan trips over the X and D-Bus libraries' threads; the lab's
    // own code is leak-checked in process. ASan and UBSan stay on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back({"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
#endif
    return env;
}

class LabSession : public ::testing::Test {
  protected:
    support::TempFolder folder;
    support::XServer x;
    support::Child lab;
    Window window = 0;
    std::map<int, support::Picture> expected;  // the replay tool's pictures, by frame

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x.start(&error, kScreen)) << error;
    }

    void startLab(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kLab};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(lab.start(argv, labEnvironment(x.name()), folder.path));
        // Made at the game's size, the window is then grown to the lab's.
        const std::optional<Window> found =
            support::waitForWindow(x.display(), kTitle, kStartTimeout, [&](Window w) {
                const std::optional<support::WindowSize> size = support::windowSize(x.display(), w);
                return size && size->viewable && size->width > kViewWidth;
            });
        ASSERT_TRUE(found.has_value()) << "no lab window; " << lab.err();
        window = *found;
        const std::optional<support::WindowSize> size = support::windowSize(x.display(), window);
        ASSERT_TRUE(size.has_value());
        EXPECT_LE(size->width, kScreenWidth);
        EXPECT_LE(size->height, kScreenHeight);
        support::focus(x.display(), window);
        // The game's view alone, as the replay tool draws it, without the frame's number and
        // keys over its corner.
        tap(XK_5);
    }

    void hold(std::initializer_list<unsigned long> keys, Millis duration) {
        for (const unsigned long key : keys) {
            support::setKey(x.display(), key, true);
        }
        std::this_thread::sleep_for(duration);
        for (const unsigned long key : keys) {
            support::setKey(x.display(), key, false);
        }
    }

    void tap(unsigned long key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            hold({key}, kTap);
            std::this_thread::sleep_for(kTap);
        }
        std::this_thread::sleep_for(kSettle);
    }

    // The panel's tab of movement parameters.
    void openParameters() {
        support::click(x.display(), window, kParametersTabX, kParametersTabY);
        std::this_thread::sleep_for(kSettle);
    }

    // Taps each key in turn, as typing does.
    void type(std::initializer_list<unsigned long> keys) {
        for (const unsigned long key : keys) {
            hold({key}, kTap);
            std::this_thread::sleep_for(kTap);
        }
        std::this_thread::sleep_for(kSettle);
    }

    // One close request; the lab must end by itself, with status 0.
    void closeLab() {
        support::sendCloseRequests(x.display(), window);
        expectCleanExit();
    }

    void expectCleanExit() {
        const std::optional<int> status = lab.waitExit(kExitTimeout);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << support::describeStatus(status) << "\n"
            << lab.err();
    }

    // Whether the window's game view shows the replay tool's picture of `frame`, saved into
    // the folder's frames/ by replay().
    bool showsFrame(int frame) {
        if (!expected.count(frame)) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", frame);
            std::string error;
            std::optional<support::Picture> picture =
                support::loadPng(folder.file("frames") / name, &error);
            EXPECT_TRUE(picture.has_value()) << error;
            expected[frame] = picture ? *picture : support::Picture();
        }
        const support::Picture& want = expected[frame];
        const std::optional<support::Picture> shot = support::capture(x.display(), window);
        if (!shot || shot->width < kViewWidth || shot->height < kViewHeight ||
            want.width != kViewWidth || want.height != kViewHeight) {
            return false;
        }
        for (int y = 0; y < kViewHeight; ++y) {
            for (int column = 0; column < kViewWidth; ++column) {
                if ((shot->at(column, y) & kRgb) != (want.at(column, y) & kRgb)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether the window's pixel at (column, row) has the colour `rgb`.
    bool shows(int column, int row, std::uint32_t rgb) {
        const std::optional<support::Picture> shot = support::capture(x.display(), window);
        return shot && column < shot->width && row < shot->height &&
               (shot->at(column, row) & kRgb) == rgb;
    }

    // The replay tool's trace of a script, and its pictures when `frames` is given.
    std::string replay(const fs::path& script, const fs::path& frames = {},
                       const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{kReplay};
        argv.insert(argv.end(), options.begin(), options.end());
        if (!frames.empty()) {
            argv.insert(argv.end(), {"--frames", frames.string()});
        }
        argv.push_back(script.string());
        support::Child tool;
        EXPECT_TRUE(tool.start(argv, {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
        const std::optional<int> status = tool.waitExit(kExitTimeout);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << support::describeStatus(status) << tool.err();
        return tool.out();
    }
};

// The power-up run's script up to the frame before the power-up, then live: its first live
// frame, sprinting right, takes it.
TEST_F(LabSession, ALiveSessionSavedOnCloseReplaysToTheLabsOwnTrace) {
    constexpr int kScriptFrames = 198;
    ASSERT_TRUE(
        support::writeFile(folder.file("start.script"), "60 -\n1 RJS\n129 RS\n1 RJS\n7 RS\n"));
    const std::vector<std::string> scripted =
        lines(replay(folder.file("start.script"), folder.file("frames")));
    startLab({"--record", "live.script", "--trace", "live.csv", "start.script"});
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return showsFrame(kScriptFrames); }));

    // Held before going on live, so that the first live frame has them.
    support::setKey(x.display(), XK_Right, true);
    support::setKey(x.display(), XK_Shift_L, true);
    std::this_thread::sleep_for(kSettle);
    tap(XK_p);
    std::this_thread::sleep_for(Millis{500});
    support::setKey(x.display(), XK_Right, false);
    support::setKey(x.display(), XK_Shift_L, false);
    hold({XK_Right, XK_space}, Millis{900});
    hold({XK_Left}, Millis{600});
    hold({XK_space}, Millis{300});
    hold({XK_Left, XK_Shift_L, XK_space}, Millis{900});
    hold({XK_Right}, Millis{600});
    closeLab();

    const std::vector<std::string> trace = lines(support::readFile(folder.file("live.csv")));
    // 3.8 s of keys: about 230 frames, fewer on a busy machine under the sanitizers.
    ASSERT_GT(trace.size(), static_cast<std::size_t>(kScriptFrames) + 100)
        << "a few hundred frames were played live";
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + kScriptFrames + 1), scripted);
    EXPECT_EQ(trace[kScriptFrames + 1].rfind("199,RS,500,337,", 0), 0u)
        << "the first live frame takes the power-up: " << trace[kScriptFrames + 1];
    EXPECT_NE(trace[kScriptFrames + 1].find(",360,"), std::string::npos);
    const std::vector<std::string> keys = keysColumn(trace);
    for (const char* wanted : {"RS", "RJ", "L", "J", "LJS", "R"}) {
        EXPECT_TRUE(
            contains(std::vector<std::string>(keys.begin() + kScriptFrames, keys.end()), wanted))
            << "no live frame with " << wanted;
    }
    // The saved script, replayed, gives the lab's own trace, frame for frame.
    support::Child check;
    ASSERT_TRUE(check.start({kReplay, "--expect", "live.csv", "live.script"},
                            {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> status = check.waitExit(kExitTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << support::describeStatus(status) << check.out() << check.err();
    EXPECT_EQ(check.out(), std::to_string(trace.size() - 1) + " frames match\n");
}

TEST_F(LabSession, StepsForwardAndBackThenLiveReplaceTheRestOfTheRecording) {
    constexpr int kForward = 5;
    constexpr int kBack = 3;
    startLab({"--record", "rec.script", "--trace", "rec.csv"});
    hold({XK_Right}, Millis{500});
    std::this_thread::sleep_for(kSettle);
    tap(XK_p);
    tap(XK_n, kForward);
    tap(XK_w);
    ASSERT_TRUE(
        support::pollUntil(kStartTimeout, [&] { return fs::exists(folder.file("rec.script")); }));
    fs::copy_file(folder.file("rec.script"), folder.file("before.script"));
    tap(XK_b, kBack);
    tap(XK_p);
    hold({XK_Left}, Millis{400});
    std::this_thread::sleep_for(kSettle);
    closeLab();

    const std::vector<std::string> before = lines(replay(folder.file("before.script")));
    const std::vector<std::string> after = lines(support::readFile(folder.file("rec.csv")));
    const std::vector<std::string> beforeKeys = keysColumn(before);
    ASSERT_GT(beforeKeys.size(), static_cast<std::size_t>(kForward));
    for (std::size_t i = beforeKeys.size() - kForward; i < beforeKeys.size(); ++i) {
        EXPECT_EQ(beforeKeys[i], "-") << "stepped frame " << i + 1 << " had no key held";
    }
    // Rows 1 to k + 2: the frames up to where play went on again, unchanged.
    const std::size_t kept = beforeKeys.size() - kBack;
    ASSERT_GT(after.size(), kept + 1);
    for (std::size_t row = 0; row <= kept; ++row) {
        EXPECT_EQ(after[row], before[row]) << "row " << row;
    }
    const std::vector<std::string> afterKeys = keysColumn(after);
    EXPECT_TRUE(contains(
        std::vector<std::string>(afterKeys.begin() + static_cast<long>(kept), afterKeys.end()),
        "L"));
    EXPECT_EQ(lines(replay(folder.file("rec.script"))), after);
    const std::string saved = support::readFile(folder.file("rec.script"));
    EXPECT_NE(saved.find(", 1 rerecords."), std::string::npos) << saved;
    EXPECT_NE(support::readFile(folder.file("before.script")).find(", 0 rerecords."),
              std::string::npos);
}

TEST_F(LabSession, AScriptPlaysToItsLastFrameAsTheReplayToolPlaysIt) {
    const std::string expectedTrace = replay(kGolden, folder.file("frames"));
    startLab({"--trace", "script.csv", kGolden});
    // The view shows the script's last frame once it has played, and stays there.
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return showsFrame(kGoldenFrames); }));
    std::this_thread::sleep_for(Millis{300});
    EXPECT_TRUE(showsFrame(kGoldenFrames));
    closeLab();
    EXPECT_EQ(support::readFile(folder.file("script.csv")), expectedTrace);
    EXPECT_EQ(lines(expectedTrace).size(), static_cast<std::size_t>(kGoldenFrames) + 1);
}

// A level from its Tiled map: the view shows the replay tool's picture of the frame, tile floor
// and all, the trace is the replay tool's, and the saved script names the level.
TEST_F(LabSession, PlaysALevelFromItsFileAsTheReplayToolPlaysIt) {
    constexpr int kFrames = 100;
    const std::string level = LEVELS_DIR "/tile-floor.tmj";
    ASSERT_TRUE(support::writeFile(folder.file("seam.script"), "50 L\n50 R\n"));
    const std::string expectedTrace =
        replay(folder.file("seam.script"), folder.file("frames"), {"--level", level});
    startLab(
        {"--level", level, "--record", "seam-saved.script", "--trace", "level.csv", "seam.script"});
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return showsFrame(kFrames); }));
    closeLab();
    EXPECT_EQ(support::readFile(folder.file("level.csv")), expectedTrace);
    EXPECT_EQ(lines(expectedTrace).size(), static_cast<std::size_t>(kFrames) + 1);
    EXPECT_EQ(support::readFile(folder.file("seam-saved.script"))
                  .rfind("# The level tile-floor.tmj, recorded by platform-lab:\n", 0),
              0u);
}

// Movement parameters changed mid-run by the script's set lines, then live with the changed
// values: the saved script carries the changes where they were played, and replays to the
// lab's own trace.
TEST_F(LabSession, ParametersChangedMidRunAreSavedAndReplayToTheLabsTrace) {
    constexpr int kScriptFrames = 120;
    ASSERT_TRUE(support::writeFile(folder.file("tuned.script"),
                                   "60 -\nset jumpSpeed 700\n1 J\n40 -\nset gravity 1600\n"
                                   "set sprintMultiplier 2\n19 RS\n"));
    const std::vector<std::string> scripted =
        lines(replay(folder.file("tuned.script"), folder.file("frames")));
    startLab({"--record", "tuned-live.script", "--trace", "tuned-live.csv", "tuned.script"});
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return showsFrame(kScriptFrames); }));
    tap(XK_p);
    hold({XK_Left, XK_space}, Millis{700});
    hold({XK_Right, XK_Shift_L}, Millis{500});
    std::this_thread::sleep_for(kSettle);
    closeLab();

    const std::vector<std::string> trace = lines(support::readFile(folder.file("tuned-live.csv")));
    ASSERT_GT(trace.size(), static_cast<std::size_t>(kScriptFrames) + 30);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + kScriptFrames + 1), scripted);
    const std::string saved = support::readFile(folder.file("tuned-live.script"));
    for (const char* line : {"\nset jumpSpeed 700\n1 J\n",
                             "\nset gravity 1600\n"
                             "set sprintMultiplier 2\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << saved;
    }
    support::Child check;
    ASSERT_TRUE(check.start({kReplay, "--expect", "tuned-live.csv", "tuned-live.script"},
                            {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> status = check.waitExit(kExitTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << support::describeStatus(status) << check.out() << check.err();
    EXPECT_EQ(check.out(), std::to_string(trace.size() - 1) + " frames match\n");
}

// While a panel input has the keyboard, the keys typed are text there and never the game's:
// holding Right in the topSpeed field moves nobody. Once Enter has taken the value, Right runs.
TEST_F(LabSession, WhileAPanelInputHasTheKeyboardTheGameSeesNoKeys) {
    startLab({"--record", "typed.script"});
    openParameters();
    support::click(x.display(), window, kFieldX, kTopSpeedFieldY);
    std::this_thread::sleep_for(kSettle);
    hold({XK_Right}, Millis{500});
    type({XK_End, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_3, XK_0, XK_0, XK_Return});
    hold({XK_Right}, Millis{500});
    std::this_thread::sleep_for(kSettle);
    closeLab();

    const std::string saved = support::readFile(folder.file("typed.script"));
    const std::size_t set = saved.find("\nset topSpeed 300\n");
    ASSERT_NE(set, std::string::npos) << "the click did not reach the topSpeed input: " << saved;
    EXPECT_EQ(saved.substr(0, set).find(" R"), std::string::npos)
        << "Right reached the game while the input was typed in: " << saved;
    EXPECT_NE(saved.find(" R\n", set), std::string::npos) << saved;
}

// What is typed into a parameter's input is what is checked: 1e40 is refused as a whole
// number, where the input's character filter once dropped the e and set a gravity of 140.
TEST_F(LabSession, AParameterTypedIsCheckedAsTyped) {
    startLab({"--record", "typed.script"});
    openParameters();
    support::click(x.display(), window, kFieldX, kGravityFieldY);
    std::this_thread::sleep_for(kSettle);
    type({XK_End, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_1, XK_e, XK_4, XK_0, XK_Return});
    std::this_thread::sleep_for(kSettle);
    closeLab();
    const std::string saved = support::readFile(folder.file("typed.script"));
    EXPECT_EQ(saved.find("set gravity"), std::string::npos) << saved;
}

// Pixels in the window: the timeline, and the first branch's Load button in the Take tab, where
// the branches come first, newest first, each its thumbnail's height.
constexpr int kTimelineX = 900;
constexpr int kTimelineY = 100;
constexpr int kLoadX = 818;
constexpr int kNewestBranchLoadY = 464;
constexpr int kBranchHeight = 56;

// A session as a speedrunner's: a take, two re-records (the second from a frame typed into
// the timeline), the first take loaded back from its branch and saved in place with the
// branches beside it. Each saved file replays to what the lab played.
TEST_F(LabSession, TwoReRecordsTheFirstTakeLoadedBackAndSavedInPlace) {
    startLab({"--record", "take.script", "--trace", "take.csv"});
    hold({XK_Right}, Millis{500});
    tap(XK_p);
    tap(XK_w);
    ASSERT_TRUE(
        support::pollUntil(kStartTimeout, [&] { return fs::exists(folder.file("take.script")); }));
    fs::copy_file(folder.file("take.script"), folder.file("first.script"));

    // The first re-record: five frames back, then live again with Left.
    tap(XK_b, 5);
    tap(XK_p);
    hold({XK_Left}, Millis{300});
    tap(XK_p);
    // The second: frame 10 typed into the timeline, then three steps jumping.
    // Ctrl held well before and after the click, as a hand holds it: the panel reads it once a
    // drawn frame, which a loaded machine may draw late.
    support::setKey(x.display(), XK_Control_L, true);
    std::this_thread::sleep_for(kHeldAround);
    support::click(x.display(), window, kTimelineX, kTimelineY);
    std::this_thread::sleep_for(kHeldAround);
    support::setKey(x.display(), XK_Control_L, false);
    std::this_thread::sleep_for(kSettle);
    type({XK_1, XK_0, XK_Return});
    support::setKey(x.display(), XK_space, true);
    std::this_thread::sleep_for(kSettle);
    tap(XK_n, 3);
    support::setKey(x.display(), XK_space, false);
    std::this_thread::sleep_for(kSettle);

    // Branch 1 is the first take, listed under branch 2; loaded, the take it replaces is
    // branch 3. Saved in place, with branches 2 and 3 beside it.
    support::click(x.display(), window, kLoadX, kNewestBranchLoadY + kBranchHeight);
    std::this_thread::sleep_for(kSettle);
    tap(XK_w);
    ASSERT_TRUE(support::pollUntil(kStartTimeout, [&] {
        return fs::exists(folder.file("take.branch-3.script"));
    })) << lab.err();
    closeLab();

    const std::vector<std::string> trace = lines(support::readFile(folder.file("take.csv")));
    EXPECT_EQ(lines(replay(folder.file("first.script"))), trace)
        << "the take saved is the first one";
    support::Child check;
    ASSERT_TRUE(check.start({kReplay, "--expect", "take.csv", "take.script"},
                            {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> status = check.waitExit(kExitTimeout);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << support::describeStatus(status) << check.out() << check.err();
    EXPECT_EQ(check.out(), std::to_string(trace.size() - 1) + " frames match\n");

    // Each branch plays as the take did up to where it was re-recorded: the second take to
    // five frames before the first take's end, the third to frame 10, with its jumps after.
    const std::vector<std::string> second = lines(replay(folder.file("take.branch-2.script")));
    const std::vector<std::string> third = lines(replay(folder.file("take.branch-3.script")));
    const std::size_t rerecordedAt = trace.size() - 1 - 5;
    ASSERT_GT(second.size(), rerecordedAt + 1);
    ASSERT_EQ(third.size(), 1u + 10 + 3);
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + rerecordedAt + 1),
              std::vector<std::string>(trace.begin(), trace.begin() + rerecordedAt + 1));
    EXPECT_NE(second[rerecordedAt + 1], trace[rerecordedAt + 1]);
    EXPECT_EQ(std::vector<std::string>(third.begin(), third.begin() + 11),
              std::vector<std::string>(second.begin(), second.begin() + 11));
    const std::vector<std::string> thirdKeys = keysColumn(third);
    EXPECT_EQ(std::vector<std::string>(thirdKeys.end() - 3, thirdKeys.end()),
              (std::vector<std::string>{"J", "J", "J"}));
    EXPECT_NE(support::readFile(folder.file("take.branch-2.script")).find(", 1 rerecords."),
              std::string::npos);
    EXPECT_NE(support::readFile(folder.file("take.branch-3.script")).find(", 2 rerecords."),
              std::string::npos);
}

struct Closing {
    const char* name;
    int signal;  // 0: a close request
};

class LabClosing : public LabSession, public ::testing::WithParamInterface<Closing> {};

// One close request, SIGINT, SIGTERM or SIGHUP (the terminal gone) ends the lab at once, and
// the recording is written.
TEST_P(LabClosing, EndsTheLabWithTheRecordingSaved) {
    startLab({"--record", "r.script"});
    hold({XK_Right}, Millis{300});
    if (GetParam().signal == 0) {
        closeLab();
    } else {
        lab.signal(GetParam().signal);
        expectCleanExit();
    }
    const std::string saved = support::readFile(folder.file("r.script"));
    EXPECT_EQ(saved.rfind("# Level one of Platform Test!, recorded by platform-lab:\n", 0), 0u);
    EXPECT_NE(saved.find(" R\n"), std::string::npos) << saved;
}

// Without --record, a take no file holds (the script given, with a marker added) is kept on
// close in a new file, as the level's edits not saved are, and the message says where; the
// script stays as it was.
TEST_P(LabClosing, KeepsATakeNoFileHoldsInANewFile) {
    const std::string script = support::readFile(kGolden);
    ASSERT_TRUE(support::writeFile(folder.file("run.script"), script));
    startLab({"run.script"});
    tap(XK_Home);
    tap(XK_n, 3);
    tap(XK_m);
    if (GetParam().signal == 0) {
        closeLab();
    } else {
        lab.signal(GetParam().signal);
        expectCleanExit();
    }
    EXPECT_NE(lab.err().find("the take, not saved, is kept in 'platform-lab-1.script'"),
              std::string::npos)
        << lab.err();
    EXPECT_EQ(support::readFile(folder.file("run.script")), script);
    const std::string kept = support::readFile(folder.file("platform-lab-1.script"));
    EXPECT_NE(kept.find("\nmark frame "), std::string::npos) << kept;
    EXPECT_EQ(replay(folder.file("platform-lab-1.script")), replay(folder.file("run.script")));
}

INSTANTIATE_TEST_SUITE_P(Ways, LabClosing,
                         ::testing::Values(Closing{"CloseRequest", 0}, Closing{"SIGINT", SIGINT},
                                           Closing{"SIGTERM", SIGTERM}, Closing{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// Takes that leave no new file on close: the script's own take, one saved since its last
// change, and one the lab was told not to keep.
struct NothingKept {
    const char* name;
    std::vector<std::string> options;
    std::vector<unsigned long> keys;  // tapped before the close
};

class LabNothingKept : public LabSession, public ::testing::WithParamInterface<NothingKept> {};

TEST_P(LabNothingKept, LeavesNoNewFile) {
    ASSERT_TRUE(support::writeFile(folder.file("run.script"), support::readFile(kGolden)));
    std::vector<std::string> args = GetParam().options;
    args.push_back("run.script");
    startLab(args);
    for (const unsigned long key : GetParam().keys) {
        tap(key);
    }
    closeLab();
    EXPECT_FALSE(fs::exists(folder.file("platform-lab-1.script"))) << lab.err();
    EXPECT_EQ(lab.err().find("kept"), std::string::npos) << lab.err();
}

INSTANTIATE_TEST_SUITE_P(
    Takes, LabNothingKept,
    ::testing::Values(NothingKept{"TheScriptsOwn", {}, {XK_Home, XK_n}},
                      NothingKept{"SavedSinceMarked", {}, {XK_Home, XK_m, XK_w}},
                      NothingKept{"AskedNotToKeep", {"--no-keep-take"}, {XK_Home, XK_m}}),
    [](const ::testing::TestParamInfo<NothingKept>& info) { return std::string(info.param.name); });

// --record and --trace naming character devices (a full one and a null one, made in the
// folder) are written in place on close: the full one's failure is said and the recording kept
// elsewhere, and both are still the devices they were.
TEST_F(LabSession, DevicesGivenAsOutputsAreWrittenInPlace) {
    const fs::path full = support::characterDevice(folder.file("full"), "/dev/full", 1, 7);
    const fs::path null = support::characterDevice(folder.file("null"), "/dev/null", 1, 3);
    startLab({"--record", "full", "--trace", "null"});
    hold({XK_Right}, Millis{300});
    support::sendCloseRequests(x.display(), window);
    const std::optional<int> status = lab.waitExit(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
    EXPECT_EQ(WEXITSTATUS(*status), 4) << lab.err();
    EXPECT_NE(lab.err().find("cannot write 'full': No space left on device"), std::string::npos)
        << lab.err();
    EXPECT_NE(lab.err().find("the recording is kept in 'platform-lab-1.script' instead"),
              std::string::npos)
        << lab.err();
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(fs::is_regular_file(folder.file("platform-lab-1.script")));
}

// The folder --record names goes away while the lab runs: closing cannot save there, says so
// and keeps the recording in the working directory, from which it replays to the lab's trace.
TEST_F(LabSession, ARecordingThatCannotBeSavedOnCloseIsKeptElsewhere) {
    ASSERT_TRUE(fs::create_directory(folder.file("gone")));
    ASSERT_TRUE(support::writeFile(folder.file("short.script"), "60 -\n1 RJS\n30 RS\n"));
    startLab({"--record", "gone/kept.script", "--trace", "kept.csv", "short.script"});
    std::this_thread::sleep_for(Millis{800});  // some of the script's frames play
    fs::remove_all(folder.file("gone"));
    support::sendCloseRequests(x.display(), window);
    const std::optional<int> status = lab.waitExit(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status)) << support::describeStatus(status);
    EXPECT_EQ(WEXITSTATUS(*status), 4) << "the save it was asked for failed";
    EXPECT_NE(lab.err().find("gone/kept.script"), std::string::npos) << lab.err();
    EXPECT_NE(lab.err().find("the recording is kept in 'platform-lab-1.script' instead"),
              std::string::npos)
        << lab.err();
    ASSERT_TRUE(fs::exists(folder.file("platform-lab-1.script")));

    support::Child check;
    ASSERT_TRUE(check.start({kReplay, "--expect", "kept.csv", "platform-lab-1.script"},
                            {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> checked = check.waitExit(kExitTimeout);
    EXPECT_TRUE(checked && WIFEXITED(*checked) && WEXITSTATUS(*checked) == 0)
        << support::describeStatus(checked) << check.out() << check.err();
    const std::vector<std::string> trace = lines(support::readFile(folder.file("kept.csv")));
    ASSERT_GT(trace.size(), 1u) << "the trace holds the frames played before the close";
    EXPECT_EQ(check.out(), std::to_string(trace.size() - 1) + " frames match\n");
}

namespace {

// The process's CPU seconds over `span`, or -1 when they cannot be read.
double cpuOver(pid_t pid, Millis span) {
    const std::optional<double> before = support::cpuSeconds(pid);
    std::this_thread::sleep_for(span);
    const std::optional<double> after = support::cpuSeconds(pid);
    return before && after ? *after - *before : -1.0;
}

}  // namespace

// Fast forward plays a long script to its end, where the lab pauses; paused with nothing
// changing it draws nothing and waits for events, so that it costs no more of a core than the
// game's own waiting screen in the same X server (a loose bound: the game draws 62.5 frames a
// second, the lab none), and a stop signal still ends it.
TEST_F(LabSession, FastForwardReachesTheEndAndThePausedLabIdles) {
    constexpr Millis kIdleLook{500};
    constexpr double kIdleCpu = 0.02;  // CPU seconds in kIdleLook: nothing drawn
    constexpr Millis kMeasured{3000};
    ASSERT_TRUE(support::writeFile(folder.file("long.script"), "60 -\n99940 RS\n"));
    startLab({"--trace", "long.csv", "long.script"});
    tap(XK_equal, 4);  // 2, 4, 8 times, then as fast as it goes
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] {
        const double used = cpuOver(lab.pid(), kIdleLook);
        return used >= 0.0 && used < kIdleCpu;
    })) << "the lab never came to rest";
    const double labCpu = cpuOver(lab.pid(), kMeasured);

    support::Child game;
    ASSERT_TRUE(game.start({kGame}, labEnvironment(x.name()), fs::path(kGame).parent_path()));
    ASSERT_TRUE(support::waitForWindow(x.display(), "Platform Test!", kStartTimeout));
    std::this_thread::sleep_for(Millis{500});  // past its start-up, on its waiting screen
    const double gameCpu = cpuOver(game.pid(), kMeasured);
    game.kill();
    ASSERT_GE(labCpu, 0.0);
    ASSERT_GE(gameCpu, 0.0);
    EXPECT_LE(labCpu, 1.2 * gameCpu + kIdleCpu) << "lab " << labCpu << " s, game " << gameCpu;

    // The wait for events still sees a stop signal, and the lab ends as it does on one.
    lab.signal(SIGTERM);
    expectCleanExit();
    const std::string trace = support::readFile(folder.file("long.csv"));
    EXPECT_EQ(lines(trace).size(), 100001u);
    EXPECT_TRUE(trace == replay(folder.file("long.script"))) << "the lab's trace differs";
}

// Level one's file edited with the mouse at frame 1, where the camera is at 0 and the view's
// pixels are the world's: the floating block selected and moved one unit right, then resized by
// its bottom right corner, a block dragged out on empty space and undone, the level saved back
// to its file with Ctrl+S; the saved level and recording replay to the lab's trace, which is the
// edited level's.
TEST_F(LabSession, TheLevelEditedWithTheMouseAndSavedReplaysToTheLabsOwnTrace) {
    ASSERT_TRUE(support::writeFile(folder.file("level.tmj"),
                                   support::readFile(LEVELS_DIR "/level-one.tmj")));
    startLab({"--level", "level.tmj", "--record", "run.script", "--trace", "run.csv", kGolden});
    tap(XK_Home);
    tap(XK_e);
    // Edit mode outlines every object: the floating block's left edge at x 320.
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return shows(320, 300, kOutline); }));
    support::click(x.display(), window, 330, 300);
    std::this_thread::sleep_for(kSettle);
    support::drag(x.display(), window, 330, 300, 370, 300);
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return shows(360, 300, kSelected); }));
    support::drag(x.display(), window, 440, 360, 480, 400);
    std::this_thread::sleep_for(kSettle);
    support::drag(x.display(), window, 600, 100, 640, 160);
    std::this_thread::sleep_for(kSettle);
    hold({XK_Control_L, XK_z}, kTap);
    std::this_thread::sleep_for(kSettle);
    hold({XK_Control_L, XK_s}, kTap);
    std::this_thread::sleep_for(kSettle);
    closeLab();
    EXPECT_FALSE(fs::exists(folder.file("platform-lab-1.tmj"))) << "nothing unsaved to keep";

    const std::string level = support::readFile(folder.file("level.tmj"));
    // The floating block first in the order, moved and resized; the block dragged out gone.
    const std::size_t first = level.find('{', level.find("\"objects\":["));
    ASSERT_NE(first, std::string::npos) << level;
    const std::string floating = level.substr(first, level.find('}', first) - first);
    for (const char* field : {"\"x\":360", "\"y\":280", "\"width\":120", "\"height\":120"}) {
        EXPECT_NE(floating.find(field), std::string::npos) << field << " in " << floating;
    }
    EXPECT_EQ(level.find("\"x\":600"), std::string::npos) << level;

    support::Child check;
    ASSERT_TRUE(check.start({kReplay, "--level", "level.tmj", "--expect", "run.csv", "run.script"},
                            {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> checked = check.waitExit(kExitTimeout);
    EXPECT_TRUE(checked && WIFEXITED(*checked) && WEXITSTATUS(*checked) == 0)
        << support::describeStatus(checked) << check.out() << check.err();
    EXPECT_EQ(check.out(), std::to_string(kGoldenFrames) + " frames match\n");
    EXPECT_NE(support::readFile(folder.file("run.script")).find("The level level.tmj"),
              std::string::npos);

    support::Child unedited;
    ASSERT_TRUE(unedited.start({kReplay, "--expect", "run.csv", "run.script"},
                               {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> differs = unedited.waitExit(kExitTimeout);
    EXPECT_TRUE(differs && WIFEXITED(*differs) && WEXITSTATUS(*differs) == 1)
        << "on level one as built in, the trace differs: " << unedited.out();
}

// The panel's tabs, by the pixels of each in the window: where a click takes it, and a spot of
// its face without text, which shows whether it is the tab open.
struct PanelTab {
    const char* name;
    int x;
    int y;
    int faceX;
    int faceY;
};
constexpr PanelTab kTake{"Take", 665, 383, 652, 378};
constexpr PanelTab kTabs[] = {
    kTake,
    {"Movement parameters", 760, 383, 693, 378},
    {"Ghost", 856, 383, 838, 378},
    {"Level", 903, 383, 887, 378},
    {"Sweep", 953, 383, 934, 378},
    {"Keys", 997, 383, 982, 378},
};
constexpr const PanelTab& kLevelTab = kTabs[3];
constexpr const PanelTab& kSweepTab = kTabs[4];
constexpr std::uint32_t kOpenTab = 0x3369AD;  // ImGui's dark style: the open tab's face
constexpr Millis kSwitchTimeout{3000};
// Pixels in the window: the "Collision box" checkbox, where the pointer rests off the tabs (a
// tab under it shows as hovered, not as open) and still over one of the panel's items.
constexpr int kRestX = 657;
constexpr int kRestY = 337;

void restPointer(Display* display, Window window) {
    XWarpPointer(display, None, window, 0, 0, 0, 0, kRestX, kRestY);
    XSync(display, False);
}

// A click on a tab switches to it, whichever tab the pointer rested on before: the tab takes a
// press only on what the panel's frame before had under the pointer.
TEST_F(LabSession, EveryClickOnATabOpensIt) {
    startLab({kGolden});
    for (const int tab : {3, 2, 4, 0, 1, 3, 0, 5, 4, 1, 2, 5, 0, 3}) {
        const PanelTab& clicked = kTabs[tab];
        support::click(x.display(), window, clicked.x, clicked.y);
        std::this_thread::sleep_for(kSettle);
        restPointer(x.display(), window);
        EXPECT_TRUE(support::pollUntil(kSwitchTimeout, [&] {
            return shows(clicked.faceX, clicked.faceY, kOpenTab);
        })) << clicked.name;
    }
    closeLab();
}

// The first press on the game's view after a click on the panel is edit mode's, as every
// other is: the floating block dragged right at once after the Level tab was opened.
TEST_F(LabSession, TheFirstDragAfterAClickOnThePanelMovesTheBlock) {
    startLab({kGolden});
    tap(XK_Home);
    tap(XK_e);
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return shows(320, 300, kOutline); }));
    support::click(x.display(), window, kLevelTab.x, kLevelTab.y);
    std::this_thread::sleep_for(kSettle);
    restPointer(x.display(), window);
    ASSERT_TRUE(support::pollUntil(
        kSwitchTimeout, [&] { return shows(kLevelTab.faceX, kLevelTab.faceY, kOpenTab); }));
    std::this_thread::sleep_for(kSettle);
    support::drag(x.display(), window, 330, 300, 370, 300);
    EXPECT_TRUE(support::pollUntil(kSwitchTimeout, [&] { return shows(360, 300, kSelected); }))
        << "the block was not moved";
    closeLab();
}

// Pixels in the window: the Take tab's marker name input.
constexpr int kMarkerFieldX = 750;
constexpr int kMarkerFieldY = 469;

// Typing right after a hundred quick steps: the click on the marker input comes to the panel
// behind the steps' keys, and the letters typed after it are the input's, never the lab's (M
// marks, P plays). The one marker is the typed name's, at the frame the steps reached.
TEST_F(LabSession, LettersTypedRightAfterQuickStepsAreTextInTheInput) {
    constexpr int kSteps = 100;
    constexpr Millis kQuickTap{6};  // a press and a release 12 ms apart
    constexpr int kHomeFrame = 0;
    startLab({"--record", "marked.script", kGolden});
    tap(XK_Home);
    for (int i = 0; i < kSteps; ++i) {
        support::setKey(x.display(), XK_n, true);
        std::this_thread::sleep_for(kQuickTap);
        support::setKey(x.display(), XK_n, false);
        std::this_thread::sleep_for(kQuickTap);
    }
    support::click(x.display(), window, kMarkerFieldX, kMarkerFieldY);
    type({XK_u, XK_m, XK_p, XK_Return});
    closeLab();

    std::vector<std::string> marks;
    std::int64_t frames = 0;
    std::int64_t markedAt = -1;
    for (const std::string& line : lines(support::readFile(folder.file("marked.script")))) {
        if (line.rfind("mark ", 0) == 0) {
            marks.push_back(line);
            markedAt = frames;
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            frames += std::stoll(line);
        }
    }
    EXPECT_EQ(marks, std::vector<std::string>{"mark ump"});
    EXPECT_EQ(markedAt, kHomeFrame + kSteps);
}

// At frame 172 of the power-up run the camera follows the player, who stands on the floating
// block: dragged 40 pixels right in ten moves of the mouse, each in a lab frame of its own, the
// block moves 40 pixels, though each move's re-played run moves the camera.
TEST_F(LabSession, ADraggedBlockMovesAsFarAsThePointerWhileTheCameraFollows) {
    constexpr int kCameraAtFrame = 68;  // pixels, the camera of the power-up run at frame 172
    ASSERT_TRUE(support::writeFile(folder.file("to-172.script"), "60 -\n1 RJS\n111 RS\n"));
    startLab({"to-172.script"});
    tap(XK_End);
    tap(XK_e);
    ASSERT_TRUE(support::pollUntil(kExitTimeout,
                                   [&] { return shows(320 - kCameraAtFrame, 300, kOutline); }));
    const int fromX = 330 - kCameraAtFrame;
    support::drag(x.display(), window, fromX, 300, fromX + 40, 300, 10, Millis{50});
    std::this_thread::sleep_for(kSettle);
    closeLab();
    // The floating block, the first object of the level kept.
    const std::string level = support::readFile(folder.file("platform-lab-1.tmj"));
    const std::size_t first = level.find('{', level.find("\"objects\""));
    ASSERT_NE(first, std::string::npos) << lab.err();
    const std::string floating = level.substr(first, level.find('}', first) - first);
    EXPECT_NE(floating.find("\"x\":360"), std::string::npos) << floating;
}

// Edits not saved when the lab closes are kept in a new file, and the message says where.
TEST_F(LabSession, EditsNotSavedOnCloseAreKeptInANewFile) {
    startLab({"--record", "run.script", "--trace", "run.csv", kGolden});
    tap(XK_Home);
    tap(XK_e);
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return shows(320, 300, kOutline); }));
    support::drag(x.display(), window, 330, 300, 370, 300);
    ASSERT_TRUE(support::pollUntil(kExitTimeout, [&] { return shows(360, 300, kSelected); }));
    closeLab();
    EXPECT_NE(lab.err().find("the level's edits, not saved, are kept in 'platform-lab-1.tmj'"),
              std::string::npos)
        << lab.err();
    support::Child check;
    ASSERT_TRUE(
        check.start({kReplay, "--level", "platform-lab-1.tmj", "--expect", "run.csv", "run.script"},
                    {{"SDL_VIDEODRIVER", "dummy"}}, folder.path));
    const std::optional<int> checked = check.waitExit(kExitTimeout);
    EXPECT_TRUE(checked && WIFEXITED(*checked) && WEXITSTATUS(*checked) == 0)
        << support::describeStatus(checked) << check.out() << check.err();
}

// Pixels in the window: the Sweep tab's frames field and its Sweep button; the sweep's picture's
// left margin under them (the picture's background is black, the panel's is not), its top
// showing above the panel's end, and a spot there nearest the first value's column.
constexpr int kSweepFramesX = 700;
constexpr int kSweepFramesY = 527;
constexpr int kSweepButtonX = 670;
constexpr int kSweepButtonY = 550;
constexpr int kPictureX = 652;
constexpr int kPictureY = 600;
constexpr int kFirstValueX = 684;
constexpr int kFirstValueY = 610;
constexpr std::uint32_t kPictureGround = 0x000000;
constexpr Millis kSweepTimeout{120000};

// The Sweep tab end to end: the frames typed, the sweep of gravity's default range over the
// objects of a level run from its button, its picture shown, and a click on its first value's
// column played live from then on, so that the saved take sets it.
TEST_F(LabSession, AClickOnTheSweepsPictureTriesItsValueLive) {
#ifdef PLATFORM_E2E_SANITIZED
    GTEST_SKIP() << "under the sanitizers the sweep's five cells, each checking the level's "
                    "position bound, take more than an end-to-end test's minute on two cores; "
                    "SweepTabs.AClickOnAValueSetsTheParameter clicks the picture in process";
#endif
    startLab({"--level", std::string(LEVELS_DIR) + "/ledge.tmj", "--record", "swept.script"});
    support::click(x.display(), window, kSweepTab.x, kSweepTab.y);
    std::this_thread::sleep_for(kSettle);
    support::click(x.display(), window, kSweepFramesX, kSweepFramesY);
    std::this_thread::sleep_for(kSettle);
    type({XK_End, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_4, XK_0, XK_Return});
    support::click(x.display(), window, kSweepButtonX, kSweepButtonY);
    ASSERT_TRUE(support::pollUntil(kSweepTimeout,
                                   [&] { return shows(kPictureX, kPictureY, kPictureGround); }))
        << "no sweep's picture; " << lab.err();
    support::click(x.display(), window, kFirstValueX, kFirstValueY);
    std::this_thread::sleep_for(Millis{500});
    closeLab();
    const std::string saved = support::readFile(folder.file("swept.script"));
    EXPECT_NE(saved.find("\nset gravity 600\n"), std::string::npos) << saved;
}
