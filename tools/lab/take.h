#pragma once

#include "common/level_file.h"
#include "lab/branches.h"
#include "lab/recording.h"
#include "level.h"

#include <memory>
#include <string>

// The take and its branches: the recording made this session, the level it is played on and
// the name the panel and the saved scripts give that level, and the takes it replaced.
class Take {
  public:
    Recording recording;
    Branches branches;
    // The level the take is played on, as the take and its branches hold it.
    std::shared_ptr<const Level> level;
    std::string levelName = kLevelOneName;

    // The take played from now on on a copy of `played`.
    void playOn(const Level& played);
    // The level under a name of its own from now on, the take's too.
    void rename(const std::string& name);
    // `made` is the take, on the level it is played on.
    void replace(Recording made);
};
