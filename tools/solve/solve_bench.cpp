// Measures the search against the game's own headless frame, side by side in one run, on SDL's
// dummy driver: build/solve-bench [FRAMES]. The search is one with no answer within FRAMES
// frames of the spawn (70 unless given), so that it plays every input of every state; the
// frames it is measured against are random runs from the spawn restarted every FRAMES frames,
// the same stretch of play. Beside them, the frame alone on 1 and 8 threads, each with a step
// of its own, shows how far this machine, at its load, lets 8 threads go. Three rounds,
// alternating, medians reported.
#include "common/exact_state.h"
#include "common/failure.h"
#include "common/goal.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "solve/search.h"
#include "solve/solve_options.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

constexpr int kDefaultFrames = 70;
constexpr int kRounds = 3;
constexpr int kManyThreads = 8;
constexpr std::uint64_t kBenchMemory = std::uint64_t{4} << 30;  // bytes
constexpr double kGoalFrameShare = 0.40;  // search frames per second over headless frames
constexpr double kGoalSpeedUp = 5.0;      // 8 threads over 1
constexpr double kGoalBytes = 40.0;       // bytes per stored state

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Frames per second of the game's frame from the spawn with random keys, `frames` a run.
double framesPerSecond(Core& core, const Level& level, const Player& start, int frames,
                       std::uint64_t total, bool wholeFrame) {
    std::mt19937 random(1);
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    Player player = start;
    Camera camera(level.width(), core.screenWidth);
    const Clock::time_point began = Clock::now();
    for (std::uint64_t done = 0; done < total; ++done) {
        if (done % static_cast<std::uint64_t>(frames) == 0) {
            player = start;
            camera = Camera(level.width(), core.screenWidth);
        }
        if (done % 8 == 0) {
            holdKeys(keys, kSearchInputs[random() % kSearchInputCount]);
        }
        if (wholeFrame) {
            core.levelFrame(level, player, camera, keys);
        } else {
            core.levelStep(level, player, camera, keys);
        }
    }
    return static_cast<double>(total) / std::chrono::duration<double>(Clock::now() - began).count();
}

// Frames per second of the game's frame on `threads` threads at once, each on steps of its own
// from the spawn as above, nothing shared but the level: what the machine gives the frame alone.
double parallelFramesPerSecond(Core& core, const Level& level, const Player& start, int frames,
                               std::uint64_t each, int threads) {
    const ExactState spawn = snapshot(start, level.spawn());
    const Clock::time_point began = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            StateStep step(core, level, start);
            ExactState state = spawn;
            unsigned keys = 0;
            for (std::uint64_t done = 0; done < each; ++done) {
                if (done % static_cast<std::uint64_t>(frames) == 0) {
                    state = spawn;
                }
                if (done % 8 == 0) {
                    keys = kSearchInputs[random() % kSearchInputCount];
                }
                step.play(state, keys);
                state = snapshot(step.player, level.spawn());
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    return static_cast<double>(each) * threads /
           std::chrono::duration<double>(Clock::now() - began).count();
}

SearchResult searchOn(Core& core, const Level& level, const Player& start, const Goal& goal,
                      int frames, int threads) {
    SearchSetup setup;
    setup.core = &core;
    setup.level = &level;
    setup.prototype = &start;
    setup.start = snapshot(start, level.spawn());
    setup.goals = {goal};
    setup.maxFrames = frames;
    setup.maxBytes = kBenchMemory;
    setup.threads = threads;
    return search(setup);
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    setProgramName("solve-bench");
    const int frames = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    if (frames < 1 || frames > 200) {
        return fail(2, "FRAMES must be a number of frames from 1 to 200");
    }
    chooseHeadlessDrivers();
    Core core;
    core.init();
    {
        const DrawTarget headless(core, nullptr);
        const Level& level = core.levelOne();
        const Player start = sheetlessPlayer(core);
        Goal never;
        std::string error;
        parseGoal("posX >= 100000", objectBoxes(level), never, error);

        std::vector<double> whole, rules, one, many, alone, aloneMany;
        SearchResult last;
        for (int round = 0; round < kRounds; ++round) {
            const SearchResult single = searchOn(core, level, start, never, frames, 1);
            one.push_back(static_cast<double>(single.played) / single.seconds);
            whole.push_back(framesPerSecond(core, level, start, frames, single.played, true));
            rules.push_back(framesPerSecond(core, level, start, frames, single.played, false));
            last = searchOn(core, level, start, never, frames, kManyThreads);
            many.push_back(static_cast<double>(last.played) / last.seconds);
            const std::uint64_t each = single.played / kManyThreads;
            alone.push_back(parallelFramesPerSecond(core, level, start, frames, each, 1));
            aloneMany.push_back(
                parallelFramesPerSecond(core, level, start, frames, each, kManyThreads));
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double headlessRate = median(whole);
        const double rulesRate = median(rules);
        const double oneRate = median(one);
        const double manyRate = median(many);
        const double share = oneRate / headlessRate;
        const double overhead = (rulesRate / oneRate) - 1.0;  // the search's own time per frame
        const double speedUp = manyRate / oneRate;
        const double bytes = static_cast<double>(last.peakBytes) / static_cast<double>(last.states);
        const double rssBytes =
            static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(last.states);
        std::printf("search of %d frames from the spawn: %llu states stored, %llu frames played\n",
                    frames, static_cast<unsigned long long>(last.states),
                    static_cast<unsigned long long>(last.played));
        std::printf(
            "headless frame (levelFrame): %.0f frames/s; its rules alone (levelStep): "
            "%.0f frames/s\n",
            headlessRate, rulesRate);
        std::printf(
            "search, 1 thread: %.0f frames played/s = %.2f of the headless frame (goal >= "
            "%.2f: %s), %.2f of the rules alone; its own cost %.2f x the frame's rules\n",
            oneRate, share, kGoalFrameShare, verdict(share >= kGoalFrameShare), oneRate / rulesRate,
            overhead);
        std::printf(
            "search, %d threads: %.0f frames played/s = %.2f x 1 thread (goal >= %.1f: "
            "%s); the frame alone, a step of its own on each thread: %.2f x 1 thread\n",
            kManyThreads, manyRate, speedUp, kGoalSpeedUp, verdict(speedUp >= kGoalSpeedUp),
            median(aloneMany) / median(alone));
        std::printf(
            "memory: %.1f bytes per stored state at the peak the search counts (goal <= "
            "%.0f: %s); %.1f with the whole process's peak resident size\n",
            bytes, kGoalBytes, verdict(bytes <= kGoalBytes), rssBytes);
    }
    core.close();
    return 0;
}
