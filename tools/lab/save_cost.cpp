// Measures saving a recording as a key script against writing the same recording's trace, side
// by side in one run: a recording whose keys change every frame, so that the script has a line
// a frame, each written in turn to a new file, medians of several rounds:
// build/lab-save-cost [FRAMES]
#include "camera.h"
#include "constants.h"
#include "core.h"
#include "lab/frame_player.h"
#include "lab/recording.h"
#include "lab/recording_file.h"
#include "level.h"
#include "player.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr std::int64_t kDefaultFrames = 2000000;
constexpr int kRounds = 5;
constexpr double kGoalRatio = 1.0;  // the script costs no more than the trace

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Write>
double secondsOf(Write&& write) {
    const Clock::time_point start = Clock::now();
    write();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t frames = argc > 1 ? std::atoll(argv[1]) : kDefaultFrames;
    if (frames <= 0 || frames > kMaxRecordingFrames) {
        std::fprintf(stderr, "usage: lab-save-cost [FRAMES], at most %lld\n",
                     static_cast<long long>(kMaxRecordingFrames));
        return 2;
    }
    // The keys change every frame: runs right with jumps and sprints mixed in.
    Recording take;
    for (std::int64_t i = 0; i < frames; ++i) {
        const unsigned right = kKeyRight;
        take.append(i % 2 == 0 ? right : right | (i % 3 == 0 ? kKeySprint : kKeyJump),
                    MotionParams{});
    }
    Core core;
    core.unit = kScreenWidth / kUnitsAcross;
    Player player(&core.renderer, "", stderr);
    Camera camera(kLevelWidthUnits * core.unit, core.screenWidth);
    FramePlayer played(core, player, camera);
    played.playRecorded(take, take.total(), take.total());

    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";
    const std::string script = folder + "/lab-save-cost.script";
    const std::string trace = folder + "/lab-save-cost.csv";
    std::vector<double> scriptSeconds;
    std::vector<double> traceSeconds;
    std::string error;
    bool written = true;
    for (int round = 0; round < kRounds; ++round) {
        scriptSeconds.push_back(
            secondsOf([&] { written = saveScript(take, script, error) && written; }));
        traceSeconds.push_back(
            secondsOf([&] { written = saveTrace(take, trace, error) && written; }));
    }
    std::remove(script.c_str());
    std::remove(trace.c_str());
    if (!written) {
        std::fprintf(stderr, "lab-save-cost: %s\n", error.c_str());
        return 1;
    }
    const double a = median(scriptSeconds);
    const double b = median(traceSeconds);
    std::printf(
        "save %lld frames, keys changing every frame: script %.3f s, trace %.3f s: script / "
        "trace = %.3f; goal <= %.1f: %s\n",
        static_cast<long long>(frames), a, b, a / b, kGoalRatio,
        a / b <= kGoalRatio ? "met" : "NOT met");
    return 0;
}
