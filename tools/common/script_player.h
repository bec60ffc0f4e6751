#pragma once

#include "common/script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CheckLine;
class LevelFrames;
struct MotionParams;

// A check line that did not hold of the frame before it.
struct CheckFailure {
    std::int64_t line;    // the script's line
    std::int64_t frame;   // the frame it checked
    std::string message;  // "check posX >= 500 failed at frame 120: posX 480"
};

// A script's lines played in order, one frame at a time: the one place where a script becomes
// frames. A run gives its keys to each of its frames; a line of no frames acts, in next(), on
// what the frames after it play with. Every tool that plays a script plays it through this.
struct FrameRow;
struct Goal;

// What a failed check says: "check posX >= 500 failed at frame 120: posX 480".
std::string checkFailedText(const Goal& goal, std::int64_t frame, const FrameRow& row);

class ScriptPlayer {
  public:
    // The lines stay the caller's and must outlive the player, and so do `checks`, the check
    // lines' conditions as the parser gave them, bound to the level played (bindChecks).
    // Without them check lines are passed by.
    explicit ScriptPlayer(const std::vector<KeyRun>& lines,
                          const std::vector<CheckLine>* checks = nullptr);

    // Moves to the script's next frame and gives its keys. The lines of no frames before it
    // act first: a set line changes `motion`, the parameters of the frames after it; a mark
    // line's label index is appended to `marks`, when given, and a check line's index among
    // the checks to `checksPassed` likewise. False when the script has no frame left (its last
    // lines of no frames have acted).
    bool next(MotionParams& motion, unsigned& keys, std::vector<std::size_t>* marks = nullptr,
              std::vector<std::size_t>* checksPassed = nullptr);
    // Plays the script's next frame through `frames`, its set lines changing the player's own
    // parameters and its check lines checking the frame before them; `quit` says whether a
    // quit request was polled in it. False, with nothing played, when the script has no frame
    // left or a check failed (failure() says which).
    bool playNext(LevelFrames& frames, bool& quit);
    // The check that stopped the script, if one did.
    const CheckFailure* failure() const { return failed ? &checkFailure : nullptr; }
    // Back to the first line.
    void restart();

  private:
    const std::vector<KeyRun>* lines;
    const std::vector<CheckLine>* checks;
    std::size_t line;                      // the line being played
    std::int64_t framesDone;               // frames of that line already played
    const LevelFrames* checked = nullptr;  // the frames check lines look at; none in next()
    CheckFailure checkFailure;
    bool failed = false;

    // Whether the check line holds of the frame last played.
    bool check(const KeyRun& current);
};
