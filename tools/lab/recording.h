#pragma once

#include "frame_state.h"

#include <cstdint>
#include <vector>

constexpr std::int64_t kMaxRecordingFrames = 10000000;  // frames, about 500 MB of states

// A recording of level one: the keys of every frame and the state each frame ended in, and the
// frame being looked at. Frames are numbered from 1; position 0 is before the first frame.
class Recording {
  public:
    std::int64_t capacity;  // frames
    std::int64_t position;  // the frame shown, 0 to total()
    std::int64_t rerecords;
    std::vector<std::uint8_t> keys;  // keys[i] held in frame i + 1, as the script's key bits
    std::vector<FrameState> states;  // states[i] after frame i; states[0] before the first

    explicit Recording(std::int64_t capacity = kMaxRecordingFrames);

    std::int64_t total() const;
    bool full() const;
    // Adds the frame played from the current position with `held` keys, which ended in
    // `after`, and moves to it. Played from before the end, it replaces the rest of the
    // recording and counts one rerecord. False, and nothing changed, when the recording is
    // full.
    bool add(unsigned held, const FrameState& after);
    // Moves to `frame`, kept within 0 to total().
    void seek(std::int64_t frame);
    // Back to an empty recording with no rerecords.
    void clear();
    const FrameState& current() const;
    // Keys held in `frame`, 1 to total().
    unsigned keysOf(std::int64_t frame) const;
};
