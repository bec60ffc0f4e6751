#include "lab/lab.h"

#include "common/frame_state.h"

#include <algorithm>
#include <optional>
#include <string>

// What the lab's keys and buttons do.

namespace {

// The actions that play frames into the take or replace it.
bool takeActions(Action action) {
    return action == Action::kPauseResume || action == Action::kPlay ||
           action == Action::kStepForward || action == Action::kRestart;
}

}  // namespace

void Lab::perform(Action action) {
    // The panel's top line says what the last action said, and only that: a state it reported
    // ("paused at the last frame") need hold no longer.
    view.message.clear();
    std::string why;
    if (takeActions(action) && editMode.holdsTake(why)) {
        view.message = why;
        return;
    }
    switch (action) {
        case Action::kPauseResume:
            if (playback.mode == Mode::kPaused) {
                playback.go(Mode::kLive);
                editMode.on = false;
            } else {
                playback.mode = Mode::kPaused;
            }
            break;
        case Action::kPlay:
            playback.go(Mode::kPlay);
            editMode.on = false;
            break;
        case Action::kStepForward:
            playback.mode = Mode::kPaused;
            if (playback.edit == Edit::kReadOnly &&
                take.recording.position < take.recording.total()) {
                stepRecorded();
            } else {
                play(playback.liveKeys);
            }
            break;
        case Action::kStepBack:
            playback.mode = Mode::kPaused;
            take.recording.seek(take.recording.position - 1);
            break;
        case Action::kSlower:
            playback.slower();
            break;
        case Action::kFaster:
            playback.faster();
            break;
        case Action::kFirst:
            seekTo(0);
            break;
        case Action::kLast:
            seekTo(take.recording.total());
            break;
        case Action::kRestart:
            // The parameters tried so far stay for the next take.
            if (take.recording.total() > 0) {
                keepBranch("restarted at frame " + std::to_string(take.recording.position));
            }
            take.recording.clear(nextMotion());
            takeReplaced();
            playback.mode = Mode::kLive;
            view.message = "restarted";
            break;
        case Action::kSave:
            startSave(files.recordPath);
            break;
        case Action::kToggleEdit:
            playback.toggleEdit();
            break;
        case Action::kEditLevel:
            editMode.toggle(*this);
            break;
        case Action::kToggleSnap:
            if (editMode.on) {
                editMode.editor->snap = !editMode.editor->snap;
            }
            break;
        case Action::kDeleteObject:
            if (editMode.on) {
                editMode.editor->remove();
            }
            break;
        case Action::kMark:
            markShown();
            break;
        case Action::kPreviousMarker:
        case Action::kNextMarker: {
            const std::optional<std::int64_t> to =
                action == Action::kNextMarker
                    ? take.recording.nextMarker(take.recording.position)
                    : take.recording.previousMarker(take.recording.position);
            if (to.has_value()) {
                seekTo(*to);
            } else {
                view.message = action == Action::kNextMarker ? "no marker after this frame"
                                                             : "no marker before this frame";
            }
            break;
        }
        case Action::kToggleBox:
            view.overlays.box = !view.overlays.box;
            break;
        case Action::kTogglePath:
            view.overlays.path = !view.overlays.path;
            break;
        case Action::kToggleObjects:
            view.overlays.objects = !view.overlays.objects;
            break;
        case Action::kToggleGhost:
            view.overlays.ghost = !view.overlays.ghost;
            break;
        case Action::kToggleInputs:
            view.overlays.inputs = !view.overlays.inputs;
            break;
    }
}

void Lab::seekTo(std::int64_t frame) {
    playback.mode = Mode::kPaused;
    const std::int64_t to = std::clamp<std::int64_t>(frame, 0, take.recording.total());
    if (to <= take.recording.played()) {
        take.recording.seek(to);
        playback.seekTarget = -1;
    } else {
        take.recording.seek(take.recording.played());
        playback.seekTarget = to;
    }
}

bool Lab::keysEditable() const {
    return playback.mode == Mode::kPaused && playback.edit == Edit::kReadWrite &&
           take.recording.position > 0;
}

void Lab::setFrameKeys(unsigned keys) {
    if (!keysEditable()) {
        return;
    }
    // The frame is played again from the state before it with its own parameters.
    const std::int64_t frame = take.recording.position;
    const MotionParams played = take.recording.motionAt(frame);
    take.recording.seek(frame - 1);
    playback.motionAt(take.recording.position, played);
    play(keys);
}

void Lab::keepBranch(const std::string& origin) {
    const Branch& kept = take.branches.keep(take.recording, origin);
    if (!ghost.hasScript || ghost.source == Ghost::Source::kBranch) {
        ghost.showBranch(kept, take.recording);
    }
}

void Lab::takeReplaced() {
    playback.forgetMotion();
    picture.redraw();
    playback.seekTarget = -1;
    view.timeline = Timeline();
    restoreState(take.recording.current(), *player, camera);
}
