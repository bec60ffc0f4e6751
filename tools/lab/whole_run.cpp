#include "whole_run.h"

#include "camera.h"
#include "core.h"
#include "key_state.h"
#include "level.h"
#include "level_frames.h"
#include "motion_field.h"
#include "player.h"

#include <SDL.h>

#include <chrono>
#include <type_traits>
#include <utility>

namespace {

// Frames between two looks at whether the run is to stop: a few hundred microseconds.
constexpr std::int64_t kStopCheckEvery = 2048;

// Plays the take's frames in order, appending each frame's end state to `states`; stops early,
// returning false, when `stop` is set. `done` counts the frames played.
bool playFrames(const Level& level, const TakeInput& take, std::vector<FrameState>& states,
                const std::atomic<bool>* stop, std::atomic<std::int64_t>* done) {
    // A core of its own: its renderer slot stays empty, so every frame is headless, and the
    // scratch it keeps is its own, so that a run on another thread shares only the level.
    Core core;
    Player player = sheetlessPlayer(core);
    Camera camera(level.width(), core.screenWidth);
    restoreState(spawnState(), player, camera);
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    std::int64_t held = -1;
    std::int64_t motion = -1;
    states.reserve(static_cast<std::size_t>(take.total()) + 1);
    states.push_back(spawnState());
    for (std::int64_t frame = 1; frame <= take.total(); ++frame) {
        const std::uint8_t frameKeys = take.keys[static_cast<std::size_t>(frame - 1)];
        if (frameKeys != held) {
            held = frameKeys;
            holdKeys(keys, frameKeys);
        }
        const std::uint32_t frameMotion = take.motionOf[static_cast<std::size_t>(frame)];
        if (frameMotion != motion) {
            motion = frameMotion;
            player.motion = take.motions[frameMotion];
        }
        playStep(core, level, player, camera, keys);
        states.push_back(captureState(player, camera));
        if (frame % kStopCheckEvery == 0) {
            if (done != nullptr) {
                done->store(frame);
            }
            if (stop != nullptr && stop->load()) {
                return false;
            }
        }
    }
    if (done != nullptr) {
        done->store(take.total());
    }
    return true;
}

}  // namespace

void setThroughout(Recording& take, const MotionParam& param, const MotionParams& from) {
    for (MotionParams& record : take.motions) {
        withField(record, param, [&from, &param](auto& field) {
            using Field = std::decay_t<decltype(field)>;
            field = withField(from, param, [](const auto& value) { return Field(value); });
        });
    }
}

TakeInput::TakeInput(const Recording& take)
    : keys(take.keys), motions(take.motions), motionOf(take.motionOf) {}

std::vector<FrameState> playWholeTake(const Level& level, const Recording& take) {
    std::vector<FrameState> states;
    playFrames(level, TakeInput(take), states, nullptr, nullptr);
    return states;
}

WholeRun::~WholeRun() {
    abandon();
}

void WholeRun::start(std::shared_ptr<const Level> onLevel, const Recording& take,
                     std::uint64_t tag) {
    abandon();
    level = std::move(onLevel);
    input = TakeInput(take);
    runTag = tag;
    total = input.total();
    done = 0;
    ended = false;
    started = true;
    worker = std::thread([this] {
        playFrames(*level, input, states, &stop, &done);
        const std::lock_guard<std::mutex> hold(lock);
        ended = true;
        endedSignal.notify_all();
    });
}

bool WholeRun::waitFor(double seconds) {
    if (!started) {
        return false;
    }
    std::unique_lock<std::mutex> hold(lock);
    return endedSignal.wait_for(hold, std::chrono::duration<double>(seconds),
                                [this] { return ended; });
}

bool WholeRun::collect(std::vector<FrameState>& collected, std::uint64_t& tag) {
    if (!started) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!ended) {
            return false;
        }
    }
    worker.join();
    started = false;
    collected = std::move(states);
    states = {};
    tag = runTag;
    return true;
}

void WholeRun::abandon() {
    if (worker.joinable()) {
        stop = true;
        worker.join();
        stop = false;
    }
    started = false;
    states = {};
}
