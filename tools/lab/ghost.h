#pragma once

#include "common/script.h"
#include "lab/branches.h"
#include "lab/recording.h"

#include <cstdint>
#include <string>
#include <vector>

class Core;
class Level;
class FramePlayer;

// A second recording shown with the live one, frame for frame: a script's own run, or one of
// the session's branches.
class Ghost {
  public:
    enum class Source { kScript, kBranch, kBeforeEdit, kSolution };

    Recording script;  // the ghost script's run, played once when it is loaded
    // The branch shown: its keys, with the states it shares with the take it was chosen
    // beside; the others are played as the frames shown reach them.
    Recording branch;
    // The take's run before the last edit of the level or of a parameter for the whole take.
    Recording beforeEdit;
    bool hasScript = false;
    bool hasBeforeEdit = false;
    // The take up to a frame, then the answer a search from there found.
    Recording solution;
    bool hasSolution = false;
    int branchNumber = 0;  // 0: no branch chosen
    Source source = Source::kScript;
    std::string scriptName;

    // Plays the runs headless through the game's frame with a player and a camera of their own,
    // the game's values first, as the replay tool plays a script; stops at the recording's
    // bound.
    void loadScript(Core& core, const Level& level, const std::vector<KeyRun>& runs,
                    const std::string& name);
    // Shows `chosen` from now on, taking the states it shares with `take`.
    void showBranch(const Branch& chosen, const Recording& take);
    // Keeps `run` as the run before the edit, and shows it.
    void keepBeforeEdit(Recording run);
    // Keeps `run` as the search's answer, and shows it.
    void keepSolution(Recording run);
    // Plays the shown branch's frames up to `frame`, at most `most` of them.
    void playTo(FramePlayer& frames, std::int64_t frame, std::int64_t most);
    // The recording shown, or null when there is none.
    const Recording* shown() const;
    // The shown recording's state at the end of `frame`, or null when it has no such frame or
    // the frame is still to be played.
    const FrameState* at(std::int64_t frame) const;
};
