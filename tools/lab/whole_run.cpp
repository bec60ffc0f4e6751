#include "lab/whole_run.h"

#include "camera.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "common/motion_field.h"
#include "core.h"
#include "level.h"
#include "player.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

namespace {

// Frames between two looks at whether the run is to stop: a few hundred microseconds.
constexpr std::int64_t kStopCheckEvery = 2048;
// Frames of keys copied between two looks at the clock: a fraction of a millisecond.
constexpr std::size_t kCopyChunk = 1 << 16;

}  // namespace

bool playFrames(const Level& level, const TakeInput& take, std::vector<FrameState>& states,
                const std::atomic<bool>* stop, const std::function<void(std::int64_t)>& done) {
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
            if (done) {
                done(frame);
            }
            if (stop != nullptr && stop->load()) {
                return false;
            }
        }
    }
    if (done) {
        done(take.total());
    }
    return true;
}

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

WholeRun::Mark WholeRun::markOf(const Recording& take) {
    return Mark{take.keys.data(), take.keys.size(), take.motionOf.data(), take.motions.size(),
                take.rerecords};
}

bool WholeRun::sameTake(const Recording& take) const {
    const Mark now = markOf(take);
    return now.keys == mark.keys && now.frames == mark.frames && now.motionOf == mark.motionOf &&
           now.motions == mark.motions && now.rerecords == mark.rerecords;
}

void WholeRun::start(std::shared_ptr<const Level> onLevel, const Recording& take,
                     std::uint64_t tag) {
    abandon();
    level = std::move(onLevel);
    mark = markOf(take);
    input.keys.clear();
    input.keys.reserve(take.keys.size());
    input.motionOf.clear();
    input.motionOf.reserve(take.motionOf.size());
    input.motions = take.motions;
    runTag = tag;
    total = take.total();
    failed = false;
    started = true;
}

bool WholeRun::copy(const Recording& take, double seconds) {
    if (!copying()) {
        return started;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (input.motionOf.size() < take.motionOf.size()) {
        const std::size_t from = input.keys.size();
        const std::size_t to = std::min(from + kCopyChunk, take.keys.size());
        input.keys.insert(input.keys.end(), take.keys.begin() + static_cast<std::ptrdiff_t>(from),
                          take.keys.begin() + static_cast<std::ptrdiff_t>(to));
        // motionOf has one more entry, for before the first frame.
        input.motionOf.insert(input.motionOf.end(),
                              take.motionOf.begin() + static_cast<std::ptrdiff_t>(from),
                              take.motionOf.begin() + static_cast<std::ptrdiff_t>(to) +
                                  (to == take.keys.size() ? 1 : 0));
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
    }
    if (input.motionOf.size() < take.motionOf.size()) {
        return false;
    }
    job.start(*level, input);
    return true;
}

bool WholeRun::waitFor(double seconds) {
    return started && job.running() && job.ended(seconds);
}

bool WholeRun::collect(std::vector<FrameState>& collected, std::uint64_t& tag, TakeInput* played) {
    if (!started || !job.running() || !job.ended()) {
        return false;
    }
    started = false;
    job.take(collected, failed);
    tag = runTag;
    if (played != nullptr) {
        *played = std::move(input);
    }
    input = TakeInput();
    return true;
}

void WholeRun::abandon() {
    job.stop();
    started = false;
}
