#pragma once

#include "script.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LevelFrames;
struct MotionParams;

// A script's lines played in order, one frame at a time: the one place where a script becomes
// frames. A run gives its keys to each of its frames; a line of no frames acts, in next(), on
// what the frames after it play with. Every tool that plays a script plays it through this.
class ScriptPlayer {
  public:
    // The lines stay the caller's and must outlive the player.
    explicit ScriptPlayer(const std::vector<KeyRun>& lines);

    // Moves to the script's next frame and gives its keys. The lines of no frames before it
    // act first: a set line changes `motion`, the parameters of the frames after it; a mark
    // line's label index is appended to `marks`, when given. False when the script has no
    // frame left (its last lines of no frames have acted).
    bool next(MotionParams& motion, unsigned& keys, std::vector<std::size_t>* marks = nullptr);
    // Plays the script's next frame through `frames`, its set lines changing the player's own
    // parameters; `quit` says whether a quit request was polled in it. False, with nothing
    // played, when the script has no frame left.
    bool playNext(LevelFrames& frames, bool& quit);
    // Back to the first line.
    void restart();

  private:
    const std::vector<KeyRun>* lines;
    std::size_t line;         // the line being played
    std::int64_t framesDone;  // frames of that line already played
};
