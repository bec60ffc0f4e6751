#include "lab.h"

#include "frame_state.h"
#include "key_state.h"
#include "level.h"
#include "level_frames.h"

#include <string>

// The frames the lab plays: live, from its script, or on through the recording.

void Lab::runFrames() {
    if (mode == Mode::kPaused) {
        return;
    }
    if (++heldFor < kSpeeds[speed].hold) {
        return;
    }
    heldFor = 0;
    const int frames = kSpeeds[speed].frames;
    if (frames > 0) {
        for (int i = 0; i < frames && advance(); ++i) {
        }
        return;
    }
    const double end = clock() + kFastBudget;
    for (int i = 1; advance(); ++i) {
        if (i % kClockCheckEvery == 0 && clock() >= end) {
            return;
        }
    }
}

bool Lab::advance() {
    if (mode == Mode::kLive) {
        return play(liveKeys);
    }
    if (recording.position < recording.total()) {
        recording.seek(recording.position + 1);
        return true;
    }
    unsigned keys = 0;
    if (scriptPlayer.next(nextMotion(), keys)) {
        return play(keys);
    }
    mode = Mode::kPaused;
    message = "paused at the last frame";
    return false;
}

bool Lab::play(unsigned held) {
    if (recording.full()) {
        mode = Mode::kPaused;
        message = "the recording is full (" + std::to_string(recording.capacity) +
                  " frames): save it, then restart";
        return false;
    }
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    holdKeys(keys, held);
    restoreState(recording.current(), *player, camera);
    player->motion = nextMotion();
    // The events are the tick's, once per frame shown: a fast-forwarded frame is the rules alone.
    playStep(core, core.levelOne(), *player, camera, keys);
    viewFrame = -1;
    if (recording.position < recording.total()) {
        ghost.keepTake(recording);  // about to be re-recorded from here
    }
    const bool added = recording.add(held, captureState(*player, camera), player->motion);
    motionFrame = recording.position;
    return added;
}

void Lab::dropScript() {
    script.clear();
    scriptPlayer.restart();
}

MotionParams& Lab::nextMotion() {
    if (motionFrame != recording.position) {
        motion = recording.motionAt(recording.position);
        motionFrame = recording.position;
    }
    return motion;
}
