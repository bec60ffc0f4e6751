#include "lab/lab.h"

#include "common/frame_state.h"
#include "common/key_state.h"
#include "common/level_frames.h"
#include "level.h"

#include <algorithm>
#include <string>

// The frames the lab plays: live, on through the take, and towards a frame picked beyond the
// frames played.

void Lab::runFrames() {
    if (playback.mode == Mode::kPaused) {
        return;
    }
    if (!playback.due()) {
        return;
    }
    const int count = kSpeeds[playback.speed].frames;
    if (count > 0) {
        for (int i = 0; i < count && advance(); ++i) {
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

bool Lab::behind() const {
    const bool ghostBehind =
        ghost.source == Ghost::Source::kBranch &&
        ghost.branch.played() < std::min(take.recording.position, ghost.branch.total());
    return playback.seekTarget >= 0 || ghostBehind;
}

void Lab::catchUp() {
    if (!behind()) {
        return;
    }
    const double end = clock() + kFastBudget;
    do {
        if (playback.seekTarget >= 0 &&
            frames->playRecorded(take.recording, playback.seekTarget, kClockCheckEvery)) {
            take.recording.seek(playback.seekTarget);
            playback.seekTarget = -1;
        }
        ghost.playTo(*frames, take.recording.position, kClockCheckEvery);
    } while (playback.seekTarget >= 0 && clock() < end);
}

bool Lab::advance() {
    const bool atEnd = take.recording.position >= take.recording.total();
    if (playback.mode == Mode::kLive && (playback.edit == Edit::kReadWrite || atEnd)) {
        return play(playback.liveKeys);
    }
    if (!atEnd) {
        stepRecorded();
        return true;
    }
    playback.mode = Mode::kPaused;
    view.message = "paused at the last frame";
    return false;
}

void Lab::stepRecorded() {
    const std::int64_t next = take.recording.position + 1;
    if (take.recording.played() < next) {
        take.recording.addPlayed(frames->play(take.recording.current(), take.recording.keysOf(next),
                                              take.recording.motionAt(next)));
    }
    take.recording.seek(next);
}

bool Lab::play(unsigned held) {
    if (take.recording.full()) {
        playback.mode = Mode::kPaused;
        view.message = "the recording is full (" + std::to_string(take.recording.capacity) +
                       " frames): save it, then restart";
        return false;
    }
    if (take.recording.position < take.recording.total()) {
        keepBranch("re-recorded from frame " + std::to_string(take.recording.position));
    }
    const FrameState after = frames->play(take.recording.current(), held, nextMotion());
    picture.redraw();
    const bool added = take.recording.add(held, after, playback.lastMotion());
    playback.motionPlayed(take.recording.position);
    return added;
}

MotionParams& Lab::nextMotion() {
    return playback.nextMotion(take.recording);
}
