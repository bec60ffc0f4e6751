#pragma once

#include "common/frame_state.h"
#include "lab/recording.h"
#include "lab/replay_job.h"
#include "motion.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Level;

// The states of every frame of a take played again from before its first frame on a level,
// headless: states[0] before the first frame, states[i] after frame i.
std::vector<FrameState> playWholeTake(const Level& level, const Recording& take);

// Gives `param` the value it has in `from` in every frame of the take and before its first: the
// take then plays that value throughout, in place of its own changes of it. The keys stay.
void setThroughout(Recording& take, const MotionParam& param, const MotionParams& from);

// What a take's frames are played with: the keys of each and its parameter records, as a
// Recording holds them (motionOf[i] for frame i, motionOf[0] before the first).
struct TakeInput {
    std::vector<std::uint8_t> keys;
    std::vector<MotionParams> motions;
    std::vector<std::uint32_t> motionOf;

    TakeInput() = default;
    explicit TakeInput(const Recording& take);
    std::int64_t total() const { return static_cast<std::int64_t>(keys.size()); }
};

// Plays the take's frames in order from before the first, headless, appending each frame's end
// state to `states`; stops early, returning false, when `stop` is set. `done` is told the
// frames played every few thousand.
bool playFrames(const Level& level, const TakeInput& take, std::vector<FrameState>& states,
                const std::atomic<bool>* stop, const std::function<void(std::int64_t)>& done);

// The take played again from its first frame, headless, on a level: after an edit of the level
// or of a movement parameter, every frame of the run as it now goes. It plays away from the
// lab's frames (ReplayJob), with a core, a player and a camera of its own, from a copy of the
// take's keys and parameters, so that the lab goes on with its frames while a long take is played
// and the panel can show how far it has come. The copy is made a part at a time, so that copying
// the ten million frames a take may hold holds up no frame either.
class WholeRun {
  public:
    WholeRun() = default;
    WholeRun(const WholeRun&) = delete;
    WholeRun& operator=(const WholeRun&) = delete;
    ~WholeRun();  // abandons a run still going

    // Starts a run of all of `take`'s frames on `level`, abandoning one going; `tag` names what
    // the run is for, and comes back with its states. It copies the take first: see copy().
    void start(std::shared_ptr<const Level> level, const Recording& take, std::uint64_t tag);
    // Copies more of `take`, the take given to start() and unchanged since (sameTake), for at
    // most about `seconds`, and starts playing once all is copied. Whether it is.
    bool copy(const Recording& take, double seconds);
    // Whether `take` is as it was when the run started, as far as the lab can change a take:
    // by adding frames, re-recording (which counts a rerecord) or replacing it (other memory).
    bool sameTake(const Recording& take) const;
    // Whether a run has started and its states have not been collected.
    bool busy() const { return started; }
    // Whether the take is still being copied.
    bool copying() const { return started && !job.running(); }
    // Frames played so far, and to play in all, of the run busy.
    std::int64_t framesDone() const { return job.done(); }
    std::int64_t framesTotal() const { return total; }
    // Waits at most `seconds` for the run busy to end, once it plays; whether it has.
    bool waitFor(double seconds);
    // Once the run has ended: true, with its states, its tag and, when asked for, the take's
    // keys and parameters it played; the run is collected. False while it is still copying or
    // playing, or when none is busy.
    bool collect(std::vector<FrameState>& states, std::uint64_t& tag, TakeInput* played = nullptr);
    // Whether the run collected last ran out of memory before its last frame: its states are
    // then none.
    bool outOfMemory() const { return failed; }
    // Stops the run busy, if any, and forgets it.
    void abandon();

  private:
    // What a take looks like from outside: see sameTake.
    struct Mark {
        const std::uint8_t* keys = nullptr;
        std::size_t frames = 0;
        const std::uint32_t* motionOf = nullptr;
        std::size_t motions = 0;
        std::int64_t rerecords = 0;
    };

    std::shared_ptr<const Level> level;
    TakeInput input;
    Mark mark;
    std::uint64_t runTag = 0;
    std::int64_t total = 0;
    bool started = false;
    ReplayJob job;
    bool failed = false;

    static Mark markOf(const Recording& take);
};
