#include "lab/frame_player.h"

#include "camera.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "core.h"
#include "player.h"

#include <SDL.h>

#include <algorithm>

FramePlayer::FramePlayer(Core& core, Player& player, Camera& camera)
    : core(core), level(nullptr), player(player), camera(camera) {}

FramePlayer::FramePlayer(Core& core, const Level& level, Player& player, Camera& camera)
    : core(core), level(&level), player(player), camera(camera) {}

FrameState FramePlayer::play(const FrameState& before, unsigned keys, const MotionParams& motion) {
    Uint8 held[SDL_NUM_SCANCODES] = {};
    holdKeys(held, keys);
    restoreState(before, player, camera);
    player.motion = motion;
    // The frame without its event drain, which the lab does itself once a tick.
    playStep(core, level != nullptr ? *level : core.levelOne(), player, camera, held);
    return captureState(player, camera);
}

bool FramePlayer::playRecorded(Recording& take, std::int64_t frame, std::int64_t most) {
    const std::int64_t last = std::min(frame, take.total());
    for (std::int64_t done = 0; take.played() < last && done < most; ++done) {
        const std::int64_t next = take.played() + 1;
        take.addPlayed(play(take.states.back(), take.keysOf(next), take.motionAt(next)));
    }
    return take.played() >= last;
}
