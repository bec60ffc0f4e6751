#include "common/script_player.h"

#include "common/csv.h"
#include "common/goal.h"
#include "common/level_frames.h"
#include "player.h"

ScriptPlayer::ScriptPlayer(const std::vector<KeyRun>& lines, const std::vector<CheckLine>* checks)
    : lines(&lines), checks(checks), line(0), framesDone(0) {}

std::string checkFailedText(const Goal& goal, std::int64_t frame, const FrameRow& row) {
    return "check " + goal.text + " failed at frame " + std::to_string(frame) + ": " +
           goalValues(goal, row);
}

bool ScriptPlayer::next(MotionParams& motion, unsigned& keys, std::vector<std::size_t>* marks,
                        std::vector<std::size_t>* checksPassed) {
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
            case LineKind::kCheck:
                if (checksPassed != nullptr) {
                    checksPassed->push_back(static_cast<std::size_t>(current.value));
                }
                if (!check(current)) {
                    line = lines->size();
                    return false;
                }
                break;
            case LineKind::kBlank:
            case LineKind::kBad:
                break;
        }
    }
    return false;
}

bool ScriptPlayer::check(const KeyRun& current) {
    if (checked == nullptr || checks == nullptr) {
        return true;
    }
    const CheckLine& line = (*checks)[static_cast<std::size_t>(current.value)];
    const FrameRow row = frameRow(checked->frame, checked->held, checked->player, checked->camera);
    if (goalHolds(line.goal, row)) {
        return true;
    }
    failed = true;
    checkFailure =
        CheckFailure{line.line, checked->frame, checkFailedText(line.goal, checked->frame, row)};
    return false;
}

bool ScriptPlayer::playNext(LevelFrames& frames, bool& quit) {
    unsigned keys = 0;
    checked = &frames;
    const bool more = next(frames.player.motion, keys);
    checked = nullptr;
    if (!more) {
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
    failed = false;
}
