// platform-bench: the game's frame costs on SDL's dummy driver, side by side with the SDL
// calls they make, and the summary of every goal with its figure.

#include "check_bench.h"
#include "failure.h"
#include "frame_bench.h"
#include "pacing_bench.h"
#include "replay_bench.h"
#include "scene.h"
#include "summary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

constexpr double kFrameRatioGoal = 1.05;    // level frame over same calls
constexpr double kSimulationGoal = 150e-9;  // seconds per frame of the rules alone
constexpr double kPacingGoal = 1.1;         // CPU per paced frame, game over bare loop
constexpr double kReplayGoal = 1.5e6;       // frames per second, every frame's CSV row
constexpr double kReplayLastGoal = 3e6;     // frames per second, the last frame's row only
// A frame judged by the property check on one thread costs at most twice a headless frame:
// the check judges at least half as many frames per second per thread.
constexpr double kCheckFrameGoal = 2.0;

int main(int argc, char** argv) {
    setProgramName("platform-bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    setUpScene();

    std::vector<std::string> order;
    registerFrameBenchmarks(order);
    registerPacingBenchmarks(order);
    registerReplayBenchmarks(order);
    registerCheckBenchmarks(order);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimes(order);
    reporter.printRatio(kLevelFrame, kSameCalls, kFrameRatioGoal);
    reporter.printRatio(kLevelFrameSpawn, kSameCallsSpawn, kFrameRatioGoal);
    reporter.printCounterRatio(kPacing, kPacingGame, kPacingBare, kPacingGoal);
    reporter.printAtMost(kSimulation, kSimulationGoal, 1e9, "ns per frame");
    reporter.printRate(kReplayFrame, kReplayGoal);
    reporter.printRatio(kReplayFrame, kSimulation);
    reporter.printRate(kReplayLastOnly, kReplayLastGoal);
    reporter.printRatio(kReplayLastOnly, kSimulation);
    reporter.printRatioPerFrame(kCheckFrame, kCheckFramesCounter, kHeadlessFrame, kCheckFrameGoal);
    benchmark::Shutdown();
    tearDownScene();
    return EXIT_SUCCESS;
}
