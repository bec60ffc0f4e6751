// platform-bench: the game's frame costs on SDL's dummy driver, side by side with the SDL
// calls they make, and the summary of every goal with its figure.

#include "bench/check_bench.h"
#include "bench/frame_bench.h"
#include "bench/frames_bench.h"
#include "bench/level_bench.h"
#include "bench/pacing_bench.h"
#include "bench/replay_bench.h"
#include "bench/scene.h"
#include "bench/summary.h"
#include "common/failure.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

constexpr double kFrameRatioGoal = 1.05;  // level frame over same calls
constexpr double kPacingGoal = 1.1;       // CPU per paced frame, game over bare loop
// A replay's frame, as a rate against the simulation step's: without its row (--last), with the
// whole CSV on one thread and with its rows on 3 threads beside the playing one.
constexpr double kReplayLastGoal = 1.0 / 1.15;
constexpr double kReplayGoal = 0.5;
constexpr double kReplayThreadsGoal = 0.8;
constexpr double kPictureGoal = 1.0 / 1.3;  // --png's frame against the same headless frame
constexpr double kFramesGoal = 8.0;         // --frames on 8 encoding threads against before
// A frame judged by the property check on one thread costs at most twice a headless frame:
// the check judges at least half as many frames per second per thread.
constexpr double kCheckFrameGoal = 2.0;
constexpr double kLargeLevelGoal = 1.5;  // the generated level's frame over level one's
constexpr double kLoadGoal = 200;        // headless frames per 1,000 objects loaded
constexpr double kFileLevelGoal = 1.03;  // level one from its file over the built-in

namespace {

// Takes --level FILE (or --level=FILE) out of the arguments, which are otherwise Google
// Benchmark's.
std::string takeLevelOption(int& argc, char** argv) {
    std::string level;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--level" && i + 1 < argc) {
            level = argv[++i];
        } else if (argument.rfind("--level=", 0) == 0) {
            level = argument.substr(std::string("--level=").size());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return level;
}

}  // namespace

int main(int argc, char** argv) {
    setProgramName("platform-bench");
    const std::string level = takeLevelOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    setUpScene();
    setUpLevels(level);

    std::vector<std::string> order;
    registerFrameBenchmarks(order);
    registerPacingBenchmarks(order);
    registerReplayBenchmarks(order);
    registerFramesBenchmarks(order);
    registerCheckBenchmarks(order);
    registerLevelBenchmarks(order);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimes(order);
    reporter.printRatio(kLevelFrame, kSameCalls, kFrameRatioGoal);
    reporter.printRatio(kLevelFrameSpawn, kSameCallsSpawn, kFrameRatioGoal);
    reporter.printCounterRatio(kPacing, kPacingGame, kPacingBare, kPacingGoal);
    reporter.printRateRatio(kReplayLastOnly, kSimulation, kReplayLastGoal);
    reporter.printRateRatio(kReplayFrame, kSimulation, kReplayGoal);
    reporter.printRateRatio(kReplayFrameThreads, kSimulation, kReplayThreadsGoal);
    reporter.printRateRatio(kReplayPicture, kReplayFrame, kPictureGoal);
    reporter.printRateRatio(kFramesThreads, kFramesBefore, kFramesGoal);
    reporter.printRatioPerFrame(kCheckFrame, kCheckFramesCounter, kHeadlessFrame, kCheckFrameGoal);
    reporter.printRatio(kGeneratedHeadless, kHeadlessFrame, kLargeLevelGoal);
    reporter.printRatio(kGeneratedDrawn, kLevelFrame, kLargeLevelGoal);
    reporter.printPerThousand(kGeneratedLoad, kGeneratedHeadless,
                              static_cast<double>(kGeneratedBlocks), kLoadGoal);
    reporter.printRatio(kFileHeadless, kBuiltInHeadless, kFileLevelGoal);
    if (!level.empty()) {
        reporter.printRatio(kGivenHeadless, kHeadlessFrame);
        reporter.printRatio(kGivenDrawn, kLevelFrame);
    }
    benchmark::Shutdown();
    tearDownLevels();
    tearDownScene();
    return EXIT_SUCCESS;
}
