// Measures one lab frame (the game's view drawn afresh, the overlays, the panel and its plots,
// the present) against the game's own frame, side by side in one run, on SDL's dummy driver
// with the software renderer: build/lab-frame-cost [FRAMES]
#include "constants.h"
#include "core.h"
#include "exit_status.h"
#include "failure.h"
#include "lab.h"
#include "level_frames.h"
#include "player.h"
#include "script_player.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int kDefaultFrames = 2000;
constexpr double kGoalMs = 4.0;  // milliseconds, a quarter of the time step

namespace {

using Clock = std::chrono::steady_clock;

// The replay tool's power-up run: standing, sprint-jumps, the pillars on screen, scrolling.
const std::vector<KeyRun> kRuns{{60, 0u},
                                {1, kKeyRight | kKeyJump | kKeySprint},
                                {129, kKeyRight | kKeySprint},
                                {1, kKeyRight | kKeyJump | kKeySprint},
                                {20, kKeyRight | kKeySprint}};

double millisSince(Clock::time_point start, int frames) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// The game's frame in its own 640 x 480 window, drawn and presented, the keys of kRuns looped.
double gameFrame(int frames) {
    Core game;
    game.init();
    SDL_RenderSetVSync(game.renderer, 0);
    double cost = 0.0;
    {
        Player player(&game.renderer);
        LevelFrames played(game, player);
        played.target = game.renderer;
        ScriptPlayer script(kRuns);
        bool quit = false;
        const Clock::time_point start = Clock::now();
        for (int done = 0; done < frames; ++done) {
            if (!script.playNext(played, quit)) {
                script.restart();
                script.playNext(played, quit);
            }
        }
        cost = millisSince(start, frames);
    }
    game.close();
    return cost;
}

// The lab paused on the recording of kRuns, every overlay on, each frame of it shown in turn.
double labFrame(int frames) {
    Lab lab;
    lab.core.init();
    std::string error;
    if (!lab.start(kRuns, kSpriteSheet, error)) {
        std::exit(fail(kExitFailure, error));
    }
    lab.speed = kSpeedCount - 1;
    while (lab.mode == Lab::Mode::kPlay) {
        lab.tick();
    }
    lab.overlays.box = lab.overlays.path = lab.overlays.objects = true;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        lab.recording.seek(1 + i % lab.recording.total());
        lab.render();
    }
    const double cost = millisSince(start, frames);
    lab.stop();
    lab.core.close();
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    setProgramName("lab-frame-cost");
    const int frames = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    if (frames <= 0) {
        return fail(kExitBadInput, "usage: lab-frame-cost [FRAMES]");
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    const double game = gameFrame(frames);
    const double lab = labFrame(frames);
    std::printf(
        "game frame %.3f ms, lab frame %.3f ms: %.1f times the game's; goal <= %.1f ms: %s\n", game,
        lab, lab / game, kGoalMs, lab <= kGoalMs ? "met" : "NOT met");
    return 0;
}
