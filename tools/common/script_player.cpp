#include "script_player.h"

#include "level_frames.h"
#include "player.h"

ScriptPlayer::ScriptPlayer(const std::vector<KeyRun>& lines)
    : lines(&lines), line(0), framesDone(0) {}

bool ScriptPlayer::next(MotionParams& motion, unsigned& keys, std::vector<std::size_t>* marks) {
    for (; line < lines->size(); ++line, framesDone = 0) {
        const KeyRun& current = (*lines)[line];
        switch (current.kind) {
            case LineKind::kRun:
                if (framesDone < current.count) {
                    ++framesDone;
                    keys = current.keys;
                    return true;
                }
                break;
            // The lines of no frames act here, between the frames before them and after them.
            case LineKind::kSet:
                applySet(current, motion);
                break;
            // A mark names the frame before it: nothing to play.
            case LineKind::kMark:
                if (marks != nullptr) {
                    marks->push_back(static_cast<std::size_t>(current.value));
                }
                break;
            case LineKind::kBlank:
            case LineKind::kBad:
                break;
        }
    }
    return false;
}

bool ScriptPlayer::playNext(LevelFrames& frames, bool& quit) {
    unsigned keys = 0;
    if (!next(frames.player.motion, keys)) {
        return false;
    }
    if (keys != frames.held) {
        frames.hold(keys);
    }
    quit = frames.step();
    return true;
}

void ScriptPlayer::restart() {
    line = 0;
    framesDone = 0;
}
