#pragma once

#include "common/frame_state.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "motion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Level;

// Whether two parameter records hold the same bits in every parameter.
bool sameMotion(const MotionParams& a, const MotionParams& b);

constexpr std::int64_t kMaxRecordingFrames = 10000000;  // frames, about 500 MB of states

// A name on a frame of a recording, so that it can be found again.
struct Marker {
    std::int64_t frame;  // 0 to total(): the frame shown when it was marked
    std::string name;
};

// A script's check line kept with the take: its condition, true or not of `frame`'s end.
struct TakeCheck {
    std::int64_t frame;  // 1 to total(): the frame before the line
    Goal goal;
};

// A recording of level one, a take: the keys of every frame, the movement parameters each was
// played with and the markers on its frames, with the state each frame ended in for the frames
// played so far, and the frame being looked at. Frames are numbered from 1; position 0 is before
// the first frame. A take read from a script has all its keys at once and its states only as
// its frames are played: played() runs behind total() until then.
class Recording {
  public:
    std::int64_t capacity;  // frames
    std::int64_t position;  // the frame shown, 0 to played()
    std::int64_t rerecords;
    std::vector<std::uint8_t> keys;  // keys[i] held in frame i + 1, as the script's key bits
    std::vector<FrameState> states;  // states[i] after frame i; states[0] before the first
    // The parameter records played with, each once in a row: frame i was played with
    // motions[motionOf[i]], and motionOf[0] names the ones in effect before the first frame.
    std::vector<MotionParams> motions;
    std::vector<std::uint32_t> motionOf;
    std::vector<Marker> markers;        // by frame, at most one a frame
    std::vector<TakeCheck> checks;      // by frame, in the script's order
    std::string level = kLevelOneName;  // the level played, which a saved script names
    // The level its frames are played on, which another take's states are shared by when
    // they were played on a level alike; null for a take that names none.
    std::shared_ptr<const Level> levelPlayed;

    explicit Recording(std::int64_t capacity = kMaxRecordingFrames);

    std::int64_t total() const;
    // The frames whose end state is known: the first played() of total().
    std::int64_t played() const;
    bool full() const;
    // Adds the frame played from the current position, the last played one, with `held`
    // keys, which ended in `after`, and moves to it. Played from before the end of the take,
    // it replaces the rest of it, markers and checks included, and counts one rerecord. False, and
    // nothing changed, when the recording is full.
    bool add(unsigned held, const FrameState& after, const MotionParams& motion = MotionParams{});
    // Keeps `after` as the end state of the first recorded frame not played yet: the take's
    // own frame played, no rerecord. The position stays.
    void addPlayed(const FrameState& after);
    // Appends `count` frames to the take without playing them, as a script gives them; as many
    // as there is room for, and false when that is fewer.
    bool append(unsigned held, const MotionParams& motion, std::int64_t count = 1);
    // Forgets the end states of the frames after `frame` (the take keeps their keys), and
    // moves back to `frame` if the position lay beyond it.
    void forgetAfter(std::int64_t frame);
    // Moves to `frame`, kept within 0 to played().
    void seek(std::int64_t frame);
    // Back to an empty recording with no rerecords, `motion` in effect before its first frame.
    void clear(const MotionParams& motion = MotionParams{});
    const FrameState& current() const;
    // The parameters `frame` was played with; for 0, those in effect before the first frame.
    const MotionParams& motionAt(std::int64_t frame) const;
    // Keys held in `frame`, 1 to total().
    unsigned keysOf(std::int64_t frame) const;

    // Marks `frame` with `name`, in place of a marker it had.
    void mark(std::int64_t frame, const std::string& name);
    // Takes the marker off `frame`; false when it had none.
    bool unmark(std::int64_t frame);
    const Marker* markerAt(std::int64_t frame) const;
    // The nearest marked frame after / before `frame`, if there is one.
    std::optional<std::int64_t> nextMarker(std::int64_t frame) const;
    std::optional<std::int64_t> previousMarker(std::int64_t frame) const;
};

// The take without its states, as a branch keeps it and a save writes it: its keys,
// parameters, markers, checks and rerecords.
Recording withoutStates(const Recording& take);

// A digest of what a saved script of the take says: its level's name, its rerecords, its keys,
// its parameters where they change, its markers and its checks. Takes a script would give
// alike have the same one; takes that differ, a different one but by a 64-bit chance.
std::uint64_t takeDigest(const Recording& take);

// How many frames from the first the two takes play alike: the same level (its objects in
// order, its width and its spawn, whatever its file is called) and the same
// parameters before the first frame, then the same keys and parameters frame for frame. Those
// frames end in the same states, so one take may use the other's.
std::int64_t sharedFrames(const Recording& a, const Recording& b);
