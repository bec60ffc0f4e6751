#pragma once

#include "frame_state.h"
#include "motion.h"

#include <cstdint>
#include <vector>

// Whether two parameter records hold the same bits in every parameter.
bool sameMotion(const MotionParams& a, const MotionParams& b);

constexpr std::int64_t kMaxRecordingFrames = 10000000;  // frames, about 500 MB of states

// A recording of level one: the keys of every frame, the state each frame ended in and the
// movement parameters it was played with, and the frame being looked at. Frames are numbered from
// 1; position 0 is before the first frame.
class Recording {
  public:
    std::int64_t capacity;  // frames
    std::int64_t position;  // the frame shown, 0 to total()
    std::int64_t rerecords;
    std::vector<std::uint8_t> keys;  // keys[i] held in frame i + 1, as the script's key bits
    std::vector<FrameState> states;  // states[i] after frame i; states[0] before the first
    // The parameter records played with, each once in a row: frame i was played with
    // motions[motionOf[i]], and motionOf[0] names the ones in effect before the first frame.
    std::vector<MotionParams> motions;
    std::vector<std::uint32_t> motionOf;

    explicit Recording(std::int64_t capacity = kMaxRecordingFrames);

    std::int64_t total() const;
    bool full() const;
    // Adds the frame played from the current position with `held` keys, which ended in
    // `after`, and moves to it. Played from before the end, it replaces the rest of the
    // recording and counts one rerecord. False, and nothing changed, when the recording is
    // full.
    bool add(unsigned held, const FrameState& after, const MotionParams& motion = MotionParams{});
    // Moves to `frame`, kept within 0 to total().
    void seek(std::int64_t frame);
    // Back to an empty recording with no rerecords, `motion` in effect before its first frame.
    void clear(const MotionParams& motion = MotionParams{});
    const FrameState& current() const;
    // The parameters `frame` was played with; for 0, those in effect before the first frame.
    const MotionParams& motionAt(std::int64_t frame) const;
    // Keys held in `frame`, 1 to total().
    unsigned keysOf(std::int64_t frame) const;
};
