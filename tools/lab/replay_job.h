#pragma once

#include "common/frame_state.h"

#include <cstdint>
#include <memory>
#include <vector>

class Level;
struct TakeInput;

// The play of a whole take for WholeRun, away from the lab's frames: on a thread of its own on
// the desktop (replay_job.cpp), in a Web Worker in the browser (web/lab_replay_job.cpp).
class ReplayJob {
  public:
    ReplayJob();
    ReplayJob(const ReplayJob&) = delete;
    ReplayJob& operator=(const ReplayJob&) = delete;
    ~ReplayJob();  // stops a play going on

    // Starts playing `input` on `level`, both left as they are until the play is taken or
    // stopped.
    void start(const Level& level, const TakeInput& input);
    // From start() until the play is taken or stopped.
    bool running() const;
    // Frames played so far, or by the play taken last.
    std::int64_t done() const;
    // Whether the play has ended; waits at most `seconds` for it where the lab's thread may
    // wait (the browser's only looks).
    bool ended(double seconds = 0.0);
    // Once ended: the states of every frame, none when it ran out of memory; the job is then
    // idle.
    void take(std::vector<FrameState>& states, bool& outOfMemory);
    // Ends the play going on; its states are not taken.
    void stop();

  private:
    struct Run;
    std::unique_ptr<Run> run;
    std::int64_t taken = 0;  // frames the play taken last played
};
