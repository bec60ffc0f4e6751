#pragma once

#include "lab/controls.h"
#include "lab/recording.h"
#include "motion.h"

#include <cstdint>

// How the lab plays frames: live, on through the take or paused; whether the keys held now
// re-record the take; at what speed; the keys held; and a frame picked beyond the frames
// played, which they are played towards.
class Playback {
  public:
    enum class Mode { kLive, kPlay, kPaused };
    // Read-only plays the take's own keys through its recorded frames; read-write makes the
    // keys held now the frame's, re-recording from there. Past the last frame both go on live.
    enum class Edit { kReadOnly, kReadWrite };

    Mode mode = Mode::kLive;
    Edit edit = Edit::kReadWrite;
    int speed = kNormalSpeed;  // index into kSpeeds
    int heldFor = 0;           // drawn frames the simulated frame has been held for
    unsigned liveKeys = 0;     // the game keys held now, as key bits
    // A frame picked beyond the frames played: they are played towards it, a tick's worth at a
    // time, and the lab shows it once they reach it; -1 when none is.
    std::int64_t seekTarget = -1;

    // The movement parameters the next frame plays with, as last taken from `take` or changed
    // in the panel since; taken afresh from the take if its position moved, so that rewinding
    // past a change undoes it.
    MotionParams& nextMotion(const Recording& take) {
        if (motionFrame != take.position) {
            motion = take.motionAt(take.position);
            motionFrame = take.position;
        }
        return motion;
    }
    // The next frame from `frame` on plays with `played`.
    void motionAt(std::int64_t frame, const MotionParams& played) {
        motion = played;
        motionFrame = frame;
    }
    // The frame just played, at `frame`, played with the next frame's parameters.
    void motionPlayed(std::int64_t frame) { motionFrame = frame; }
    // The take was replaced: its parameters are taken afresh.
    void forgetMotion() { motionFrame = -1; }
    const MotionParams& lastMotion() const { return motion; }

    // Plays in `played` from the start of a hold.
    void go(Mode played) {
        mode = played;
        heldFor = 0;
    }
    void slower() { speed = speed > 0 ? speed - 1 : 0; }
    void faster() { speed = speed + 1 < kSpeedCount ? speed + 1 : speed; }
    void toggleEdit() { edit = edit == Edit::kReadOnly ? Edit::kReadWrite : Edit::kReadOnly; }
    // Once a drawn frame, unless paused: whether the speed plays frames in this one.
    bool due() {
        if (++heldFor < kSpeeds[speed].hold) {
            return false;
        }
        heldFor = 0;
        return true;
    }

  private:
    MotionParams motion;
    std::int64_t motionFrame = 0;  // the frame `motion` was taken at
};
