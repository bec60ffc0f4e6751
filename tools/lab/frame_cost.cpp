// Measures one lab frame (the game's view drawn afresh, the overlays, the panel and its plots,
// the present) against the game's own frame, and the lab's fast forward against the headless
// replay, on SDL's dummy driver with the software renderer:
// build/lab-frame-cost [SCRIPT [FRAMES]]
// Both sides draw the same frames, those of one recorded run of SCRIPT (the power-up run by
// default), each played again from the state before it, and they take turns in blocks within
// one measurement, so that other work on the machine weighs on both alike. Then, the same way,
// what an edit of the level costs on a take of 10,000 frames: the whole take re-played on the
// edited level and taken, against the lab frame; together they are to fit in one 16 ms frame.
// Last, the fast forward plays a long script to its end at the top speed, ticking and pacing as
// the lab does, and takes turns with the replay tool's headless frame and CSV row over the same
// frames.
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/frame_state.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "common/row_writer.h"
#include "common/script_file.h"
#include "common/script_player.h"
#include "constants.h"
#include "core.h"
#include "lab/lab.h"
#include "level.h"
#include "pacer.h"
#include "player.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kDefaultScript = FRAME_COST_SCRIPT;
constexpr int kDefaultFrames = 2000;           // frames of each side
constexpr int kBlockFrames = 50;               // frames of one side before the other takes its turn
constexpr double kFrameGoal = 10.0;            // a lab frame over the game's, at most
constexpr std::int64_t kReplayFrames = 10000;  // frames of the take re-played after each edit
constexpr int kReplayEdits = 200;              // edits of each side
constexpr int kReplayBlock = 10;               // edits of one side before the other's turn
constexpr double kFrameMs = kTimeStep * 1000.0;  // milliseconds, the lab's frame at normal speed
constexpr double kFastGoal = 0.5;  // the fast forward's frames per second over the replay's
constexpr const char* kFastScript = "60 -\n1999940 RS\n";  // frames of the fast forward
constexpr int kFastTurns = 3;  // turns of each side; the medians are compared

namespace {

using Clock = std::chrono::steady_clock;

// The game's frame in its own 640 x 480 window, drawn and presented as the game draws it.
class GameWindow {
  public:
    GameWindow() {
        game.init();
        SDL_RenderSetVSync(game.renderer, 0);
        player.emplace(&game.renderer);
    }
    ~GameWindow() {
        // The lab's core ends SDL; this one only closes its window.
        player.reset();
        SDL_DestroyRenderer(game.renderer);
        SDL_DestroyWindow(game.window);
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Draws `frame` of the recording from the state before it.
    void draw(const Recording& recording, std::int64_t frame) {
        Camera camera(game.levelOne().width(), game.screenWidth);
        restoreState(recording.states[static_cast<std::size_t>(frame - 1)], *player, camera);
        player->motion = recording.motionAt(frame);
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        holdKeys(keys, recording.keysOf(frame));
        playFrame(game, game.renderer, game.levelOne(), *player, camera, keys);
    }

  private:
    Core game;
    std::optional<Player> player;
};

// Milliseconds per frame of each side, the frames of the recording shown in turn.
void measure(Lab& lab, GameWindow& game, int frames, double& gameMs, double& labMs) {
    const std::int64_t total = lab.take.recording.total();
    Clock::duration gameTime{};
    Clock::duration labTime{};
    std::int64_t next = 0;  // the frame both sides show next, counted from 0
    for (int done = 0; done < frames; done += kBlockFrames) {
        const int block = frames - done < kBlockFrames ? frames - done : kBlockFrames;
        // The side that goes first alternates too.
        for (int turn = 0; turn < 2; ++turn) {
            const bool gameTurn = (turn == 0) == (done / kBlockFrames % 2 == 0);
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < block; ++i) {
                const std::int64_t frame = 1 + (next + i) % total;
                if (gameTurn) {
                    game.draw(lab.take.recording, frame);
                } else {
                    lab.take.recording.seek(frame);
                    lab.render();
                }
            }
            (gameTurn ? gameTime : labTime) += Clock::now() - start;
        }
        next += block;
    }
    const auto perFrame = [frames](Clock::duration time) {
        return std::chrono::duration<double, std::milli>(time).count() / frames;
    };
    gameMs = perFrame(gameTime);
    labMs = perFrame(labTime);
}

// Milliseconds per edit of the level, from the edit to the whole take's run on the edited level
// taken, and per lab frame of that take, in turns as above. Each edit moves the floating block a
// pixel one way or back.
void measureReplay(Lab& lab, double& replayMs, double& labMs) {
    Recording& take = lab.take.recording;
    const std::int64_t played = take.total();
    for (std::int64_t frame = played + 1; frame <= kReplayFrames; ++frame) {
        take.append(take.keysOf(1 + (frame - 1) % played), take.motionAt(take.total()));
    }
    lab.perform(Action::kEditLevel);
    LevelEditor& editor = *lab.editMode.editor;
    const SDL_Rect floating = editor.history.objects()[0].rect;
    Clock::duration replayTime{};
    Clock::duration labTime{};
    for (int done = 0; done < kReplayEdits; done += kReplayBlock) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool replayTurn = (turn == 0) == (done / kReplayBlock % 2 == 0);
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kReplayBlock; ++i) {
                if (replayTurn) {
                    SDL_Rect moved = floating;
                    moved.x += (done + i) % 2 == 0 ? 1 : 0;
                    editor.history.place(0, moved);
                    lab.editMode.update(lab);
                    lab.editMode.finish(lab);
                } else {
                    lab.take.recording.seek(1 + (done + i) * kReplayFrames / kReplayEdits);
                    lab.render();
                }
            }
            (replayTurn ? replayTime : labTime) += Clock::now() - start;
        }
    }
    const auto perEdit = [](Clock::duration time) {
        return std::chrono::duration<double, std::milli>(time).count() / kReplayEdits;
    };
    replayMs = perEdit(replayTime);
    labMs = perEdit(labTime);
}

// Seconds for the replay tool's headless run of `runs`, every row written to /dev/null.
double replaySeconds(const std::vector<KeyRun>& runs) {
    Core core;
    core.init();
    Player player = sheetlessPlayer(core);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const Clock::time_point start = Clock::now();
    {
        BufferedOutput out(sink);
        RowWriter rows(out, 0);
        LevelFrames frames(core, player);
        ScriptPlayer script(runs);
        bool quit = false;
        while (script.playNext(frames, quit) && frames.writeRow(rows)) {
        }
        rows.flush();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(sink);
    core.close();
    return seconds;
}

// Seconds for the lab to play `runs` at the top speed, ticking and pacing as it does, until it
// pauses at their last frame; 0 when it cannot start.
double fastForwardSeconds(const std::vector<KeyRun>& runs) {
    Lab lab;
    lab.core.init();
    std::string error;
    if (!lab.start(runs, kSpriteSheet, error)) {
        lab.stop();
        lab.core.close();
        return 0.0;
    }
    lab.playback.speed = kSpeedCount - 1;
    FramePacer pacer;
    const Clock::time_point start = Clock::now();
    while (lab.playback.mode == Lab::Mode::kPlay) {
        lab.tick();
        pacer.wait();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    lab.stop();
    lab.core.close();
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setProgramName("lab-frame-cost");
    const std::string script = argc > 1 ? argv[1] : kDefaultScript;
    const int frames = argc > 2 ? std::atoi(argv[2]) : kDefaultFrames;
    if (argc > 3 || frames <= 0) {
        return fail(kExitBadInput, "usage: lab-frame-cost [SCRIPT [FRAMES]]");
    }
    std::vector<KeyRun> runs;
    Failure failure;
    if (!readScriptFile(script, "script", runs, failure)) {
        return fail(failure);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);

    // The lab paused on the script's recording, every overlay on.
    Lab lab;
    lab.core.init();
    std::string error;
    if (!lab.start(runs, kSpriteSheet, error)) {
        return fail(kExitFailure, error);
    }
    lab.playback.speed = kSpeedCount - 1;
    while (lab.playback.mode == Lab::Mode::kPlay) {
        lab.tick();
    }
    if (lab.take.recording.total() == 0) {
        return fail(kExitBadInput, "the script plays no frame");
    }
    lab.view.overlays.box = lab.view.overlays.path = lab.view.overlays.objects = true;

    double game = 0.0;
    double labMs = 0.0;
    {
        GameWindow window;
        measure(lab, window, frames, game, labMs);
    }
    std::printf(
        "lab frame / game frame = %.2f (goal <= %.0f: %s); on this machine, at this load, "
        "%.3f ms and %.3f ms\n",
        labMs / game, kFrameGoal, labMs / game <= kFrameGoal ? "met" : "NOT met", labMs, game);
    std::fflush(stdout);
    double replayMs = 0.0;
    double editLabMs = 0.0;
    measureReplay(lab, replayMs, editLabMs);
    lab.stop();
    lab.core.close();
    const double together = replayMs + editLabMs;
    std::printf(
        "(re-play after an edit + lab frame) / 16 ms frame = %.2f (goal <= 1: %s); on this "
        "machine, at this load, %.3f ms + %.3f ms for a take of %lld frames\n",
        together / kFrameMs, together <= kFrameMs ? "met" : "NOT met", replayMs, editLabMs,
        static_cast<long long>(kReplayFrames));
    std::fflush(stdout);

    std::vector<KeyRun> fast;
    ScriptError notParsed;
    if (!parseScript(kFastScript, fast, notParsed)) {
        return fail(kExitFailure, notParsed.message);
    }
    std::vector<double> replayTimes;
    std::vector<double> fastTimes;
    for (int turn = 0; turn < kFastTurns; ++turn) {
        replayTimes.push_back(replaySeconds(fast));
        fastTimes.push_back(fastForwardSeconds(fast));
        if (fastTimes.back() <= 0.0) {
            return fail(kExitFailure, "the lab did not start");
        }
    }
    const double frameCount = static_cast<double>(totalFrames(fast));
    const double fastRate = frameCount / median(fastTimes);
    const double replayRate = frameCount / median(replayTimes);
    std::printf(
        "lab fast forward / headless replay = %.2f in frames per second (goal >= %.1f: %s); "
        "on this machine, at this load, %.0f and %.0f\n",
        fastRate / replayRate, kFastGoal, fastRate / replayRate >= kFastGoal ? "met" : "NOT met",
        fastRate, replayRate);
    return kExitDone;
}
