#include "lab/edit_mode.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/level_file.h"
#include "common/level_writer.h"
#include "common/message.h"
#include "common/motion_field.h"
#include "constants.h"
#include "entity.h"
#include "lab/lab.h"
#include "lab/panel.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

void EditMode::begin(Lab& lab) {
    if (!editor) {
        editor.emplace(lab.level(), lab.core.unit);
    }
}

void EditMode::toggle(Lab& lab) {
    on = !on;
    if (on) {
        begin(lab);
        lab.playback.mode = Lab::Mode::kPaused;
        // The edits show as the live path against the ghost's.
        if (!lab.view.overlays.path) {
            lab.view.overlays.path = true;
            lab.view.message =
                "edit mode: the path is shown, to set the edited run against the "
                "ghost's (2 hides it)";
        }
        // A take read from a script has its frames played as they are reached; the first
        // edit's ghost is to be the whole run before it.
        completing = lab.take.recording.played() < lab.take.recording.total();
    }
}

bool EditMode::holdsTake(std::string& why) const {
    if (!wholeRun.busy()) {
        return false;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "the whole run is being re-played (%" PRId64 " of %" PRId64
                  " frames): the recording stays as it is until it is done",
                  wholeRun.framesDone(), wholeRun.framesTotal());
    why = text;
    return true;
}

void EditMode::update(Lab& lab) {
    if (wholeRecording) {
        applyMotion(lab);
    }
    const bool busy = wholeRun.busy();
    if (editor &&
        (editor->history.serial() != (busy ? runningSerial : shownSerial) || motionPending ||
         (completing && !busy) || (busy && !wholeRun.sameTake(lab.take.recording)))) {
        // The level changed, or the take did under the run (a branch loaded, a recording
        // opened): the run on the edited level is played afresh.
        startReplay(lab);
    } else if (wholeRun.copying() && wholeRun.copy(lab.take.recording, kCopyTime)) {
        wholeRun.waitFor(kReplayWait);
    }
    solve.update(lab);
    std::vector<FrameState> states;
    std::uint64_t tag = 0;
    TakeInput played;
    if (wholeRun.collect(states, tag, &played)) {
        if (wholeRun.outOfMemory()) {
            // The take keeps the run it had; the next edit plays it again.
            shownSerial = runningSerial;
            lab.view.message =
                "out of memory re-playing the take on the edited level; the take is kept";
            fail(kExitFailure, lab.view.message);
            return;
        }
        take(lab, std::move(states), std::move(played));
    }
}

void EditMode::applyMotion(Lab& lab) {
    Recording& recording = lab.take.recording;
    const MotionParams& wanted = lab.nextMotion();
    const MotionParams& own = recording.motionAt(recording.position);
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        if (fieldBits(wanted, param) != fieldBits(own, param)) {
            // The whole take plays the new value: played on from here, it could not.
            lab.playback.mode = Lab::Mode::kPaused;
            begin(lab);
            setThroughout(recording, param, wanted);
            motionPending = true;
        }
    }
}

void EditMode::startReplay(Lab& lab) {
    running = editor->history.level();
    runningSerial = editor->history.serial();
    runningDrag = editor->history.lastDrag();
    // A run of the level as it is only plays the take's frames not played yet.
    runningCompletes = completing && runningSerial == shownSerial && !motionPending;
    completing = false;
    motionPending = false;
    wholeRun.start(running, lab.take.recording, runningSerial);
    if (wholeRun.copy(lab.take.recording, kCopyTime)) {
        wholeRun.waitFor(kReplayWait);
    }
}

void EditMode::take(Lab& lab, std::vector<FrameState> states, TakeInput played) {
    Recording& recording = lab.take.recording;
    // A drag going on keeps the ghost of the run before it began; a run of the level as it was
    // changes nothing to keep.
    if (!runningCompletes && (runningDrag == 0 || runningDrag != shownDrag)) {
        // The take's keys, from the run's copy of them, with the states they played to before.
        // After a change of a parameter for the whole take, its records are the new ones.
        Recording before(recording.capacity);
        before.keys = std::move(played.keys);
        before.motions = std::move(played.motions);
        before.motionOf = std::move(played.motionOf);
        before.states = std::move(recording.states);
        before.levelPlayed = recording.levelPlayed;
        lab.ghost.keepBeforeEdit(std::move(before));
        lab.view.overlays.ghost = true;
    }
    recording.states = std::move(states);
    recording.seek(recording.position);
    shown = std::move(running);
    lab.take.level = shown;
    recording.levelPlayed = shown;
    ++changes;
    // The take's frames not yet played, and its branches' and the ghost's, on the level shown.
    lab.frames.emplace(lab.core, *shown, *lab.player, lab.camera);
    shownSerial = runningSerial;
    shownDrag = runningDrag;
    lab.picture.redraw();
}

void EditMode::finish(Lab& lab) {
    // An edit made in the lab's last frame is still to be re-played.
    update(lab);
    while (wholeRun.busy()) {
        wholeRun.copy(lab.take.recording, 1.0);
        wholeRun.waitFor(1.0);
        update(lab);
    }
}

bool EditMode::leaveLevel(Lab& lab, const std::string& path, std::string& note) {
    note.clear();
    if (unsaved()) {
        std::string error;
        const std::string kept = saveLevelAnew(lab, "", error);
        if (kept.empty()) {
            note = "the level's edits are not saved, and cannot be kept: " + error;
            return false;
        }
        note = "; the edits of the level before are kept in " + inQuotes(kept);
    }
    wholeRun.abandon();
    solve.stop();
    solve.forget();
    ++changes;
    editor.reset();
    shown.reset();
    running.reset();
    shownSerial = runningSerial = 0;
    shownDrag = runningDrag = 0;
    motionPending = false;
    completing = false;
    runningCompletes = false;
    on = false;
    levelPath = path;
    return true;
}

bool EditMode::event(Lab& lab, const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_CTRL) != 0 && !panelTakesText()) {
        const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        switch (event.key.keysym.sym) {
            case SDLK_s: {
                std::string error;
                if (!saveLevel(lab, error)) {
                    fail(kExitFailure, error);
                    lab.view.message = error;
                }
                return true;
            }
            case SDLK_z:
                if (on) {
                    lab.view.message.clear();
                    shift ? editor->redo() : editor->undo();
                }
                return on;
            case SDLK_y:
                if (on) {
                    lab.view.message.clear();
                    editor->redo();
                }
                return on;
            default:
                return false;
        }
    }
    // The panel's windows lie beside and below the view, never over it: a press on the view
    // is edit mode's, whatever the panel's last frame had under the pointer.
    if (!on) {
        return false;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
        event.button.x < lab.core.screenWidth && event.button.y < lab.core.screenHeight) {
        lab.view.message.clear();  // an edit: what an earlier action said holds no longer
        dragCameraX = lab.take.recording.current().cameraX;
        editor->press(worldAt(event.button.x, event.button.y));
        return true;
    }
    if (event.type == SDL_MOUSEMOTION && editor->dragging()) {
        editor->drag(worldAt(event.motion.x, event.motion.y));
        return true;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
        editor->dragging()) {
        editor->release(worldAt(event.button.x, event.button.y));
        return true;
    }
    return false;
}
