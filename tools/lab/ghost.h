#pragma once

#include "recording.h"
#include "script.h"

#include <cstdint>
#include <string>
#include <vector>

class Core;

// A second recording shown with the live one, frame for frame: a script's own run, or the take
// as it was before the last restart or rerecord.
class Ghost {
  public:
    enum class Source { kScript, kPreviousTake };

    Recording script;        // the ghost script's run, played once when it is loaded
    Recording previousTake;  // the recording before the last restart or rerecord
    bool hasScript = false;
    bool hasPreviousTake = false;
    Source source = Source::kScript;
    std::string scriptName;

    // Plays the runs headless through the game's frame with a player and a camera of their own,
    // the game's values first, as the replay tool plays a script; stops at the recording's
    // bound.
    void loadScript(Core& core, const std::vector<KeyRun>& runs, const std::string& name);
    // Keeps `take` as the previous take, and shows it when no script is shown.
    void keepTake(Recording take);
    // The recording shown, or null when there is none.
    const Recording* shown() const;
    // The shown recording's state at the end of `frame`, or null when it has no such frame.
    const FrameState* at(std::int64_t frame) const;
};
