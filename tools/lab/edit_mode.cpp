#include "edit_mode.h"

#include "constants.h"
#include "entity.h"
#include "exit_status.h"
#include "failure.h"
#include "lab.h"
#include "level_file.h"
#include "level_writer.h"
#include "message.h"
#include "motion_field.h"
#include "panel.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

constexpr const char* kNewLevelName = "platform-lab-%d.tmj";  // in the working directory
constexpr int kMaxNewLevels = 10000;

constexpr SDL_Color kEditColour{255, 0, 255, 255};        // every object's rectangle
constexpr SDL_Color kSelectedColour{255, 255, 255, 255};  // the selected one and its corners
constexpr SDL_Color kSpawnColour{255, 160, 0, 255};       // the spawn point's marker
constexpr int kHandleSize = 2 * kHandleReach + 1;         // pixels, a corner's square
// Pixels: far beyond the view on every side, and far from the int range's ends.
constexpr std::int64_t kFarOff = 1 << 20;

namespace {

void setColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

// A world rectangle in the view, in 64 bits and held far off it when it lies far away.
SDL_Rect inView(const SDL_Rect& r, std::int64_t left, std::int64_t top) {
    const auto at = [](std::int64_t v) {
        return static_cast<int>(std::clamp(v, -kFarOff, kFarOff));
    };
    const std::int64_t x = r.x + left;
    const std::int64_t y = r.y + top;
    return SDL_Rect{at(x), at(y), at(x + r.w) - at(x), at(y + r.h) - at(y)};
}

}  // namespace

void EditMode::begin(Lab& lab) {
    if (!editor) {
        editor.emplace(lab.level(), lab.core.unit);
    }
}

void EditMode::toggle(Lab& lab) {
    on = !on;
    if (on) {
        begin(lab);
        lab.mode = Lab::Mode::kPaused;
        // The edits show as the live path against the ghost's.
        lab.overlays.path = true;
        // A take read from a script has its frames played as they are reached; the first
        // edit's ghost is to be the whole run before it.
        completing = lab.recording.played() < lab.recording.total();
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
         (completing && !busy) || (busy && !wholeRun.sameTake(lab.recording)))) {
        // The level changed, or the take did under the run (a branch loaded, a recording
        // opened): the run on the edited level is played afresh.
        startReplay(lab);
    } else if (wholeRun.copying() && wholeRun.copy(lab.recording, kCopyTime)) {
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
            message = "out of memory re-playing the take on the edited level; the take is kept";
            fail(kExitFailure, message);
            return;
        }
        take(lab, std::move(states), std::move(played));
    }
}

void EditMode::applyMotion(Lab& lab) {
    Recording& recording = lab.recording;
    const MotionParams& wanted = lab.nextMotion();
    const MotionParams& own = recording.motionAt(recording.position);
    for (int i = 0; i < kMotionParamCount; ++i) {
        const MotionParam& param = kMotionParams[i];
        if (fieldBits(wanted, param) != fieldBits(own, param)) {
            // The whole take plays the new value: played on from here, it could not.
            lab.mode = Lab::Mode::kPaused;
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
    wholeRun.start(running, lab.recording, runningSerial);
    if (wholeRun.copy(lab.recording, kCopyTime)) {
        wholeRun.waitFor(kReplayWait);
    }
}

void EditMode::take(Lab& lab, std::vector<FrameState> states, TakeInput played) {
    Recording& recording = lab.recording;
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
        lab.overlays.ghost = true;
    }
    recording.states = std::move(states);
    recording.seek(recording.position);
    shown = std::move(running);
    lab.takesLevel = shown;
    recording.levelPlayed = shown;
    ++changes;
    // The take's frames not yet played, and its branches' and the ghost's, on the level shown.
    lab.frames.emplace(lab.core, *shown, *lab.player, lab.camera);
    shownSerial = runningSerial;
    shownDrag = runningDrag;
    lab.viewFrame = -1;
}

void EditMode::finish(Lab& lab) {
    // An edit made in the lab's last frame is still to be re-played.
    update(lab);
    while (wholeRun.busy()) {
        wholeRun.copy(lab.recording, 1.0);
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

SDL_Point EditMode::worldAt(const Lab& lab, int x, int y) const {
    return SDL_Point{x + lab.recording.current().cameraX, y};
}

bool EditMode::event(Lab& lab, const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_CTRL) != 0 && !panelTakesText()) {
        const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        switch (event.key.keysym.sym) {
            case SDLK_s: {
                std::string error;
                if (!saveLevel(lab, error)) {
                    fail(kExitFailure, error);
                    message = error;
                }
                return true;
            }
            case SDLK_z:
                if (on) {
                    shift ? editor->redo() : editor->undo();
                }
                return on;
            case SDLK_y:
                if (on) {
                    editor->redo();
                }
                return on;
            default:
                return false;
        }
    }
    if (!on || panelTakesMouse()) {
        return false;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
        event.button.x < lab.core.screenWidth && event.button.y < lab.core.screenHeight) {
        editor->press(worldAt(lab, event.button.x, event.button.y));
        return true;
    }
    if (event.type == SDL_MOUSEMOTION && editor->dragging()) {
        editor->drag(worldAt(lab, event.motion.x, event.motion.y));
        return true;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
        editor->dragging()) {
        editor->release(worldAt(lab, event.button.x, event.button.y));
        return true;
    }
    return false;
}

bool EditMode::saveLevel(Lab& lab, std::string& error) {
    begin(lab);
    if (levelPath.empty()) {
        return !saveLevelAnew(lab, "", error).empty();
    }
    return saveLevelAs(lab, levelPath, error);
}

bool EditMode::saveLevelAs(Lab& lab, const std::string& path, std::string& error) {
    begin(lab);
    if (!saveLevelFile(*editor->history.level(), path, error)) {
        return false;
    }
    editor->history.markSaved();
    named(lab, path);
    return true;
}

void EditMode::named(Lab& lab, const std::string& path) {
    levelPath = path;
    lab.levelName = levelName(path);
    lab.recording.level = lab.levelName;
    message = "saved the level to " + inQuotes(path);
}

std::string EditMode::saveLevelAnew(Lab& lab, const std::string& folder, std::string& error) {
    begin(lab);
    for (int n = 1; n <= kMaxNewLevels; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, kNewLevelName, n);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (access(path.c_str(), F_OK) == 0) {
            continue;
        }
        if (!saveLevelFile(*editor->history.level(), path, error)) {
            return {};
        }
        editor->history.markSaved();
        named(lab, path);
        return path;
    }
    error = "no free file name to save the level to";
    return {};
}

void EditMode::drawOverlay(SDL_Renderer* renderer, const SDL_Rect& view, int cameraX) const {
    if (!on || !editor) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &view);
    const std::int64_t left = std::int64_t{view.x} - cameraX;
    const std::vector<Level::Object>& objects = editor->history.objects();
    setColour(renderer, kEditColour);
    for (const Level::Object& object : objects) {
        const SDL_Rect r = inView(object.rect, left, view.y);
        SDL_RenderDrawRect(renderer, &r);
    }
    if (editor->selected < objects.size()) {
        const Level::Object& object = objects[editor->selected];
        setColour(renderer, kSelectedColour);
        const SDL_Rect r = inView(object.rect, left, view.y);
        SDL_RenderDrawRect(renderer, &r);
        if (object.kind == kSolidBlock) {
            for (int which = 0; which < 4; ++which) {
                const SDL_Point c = LevelEditor::corner(object.rect, which);
                const SDL_Rect handle = inView(
                    SDL_Rect{c.x - kHandleReach, c.y - kHandleReach, kHandleSize, kHandleSize},
                    left, view.y);
                SDL_RenderFillRect(renderer, &handle);
            }
        }
    }
    setColour(renderer, editor->spawnSelected ? kSelectedColour : kSpawnColour);
    const SDL_Rect spawn = inView(editor->spawnBox(), left, view.y);
    SDL_RenderDrawRect(renderer, &spawn);
    SDL_RenderDrawLine(renderer, spawn.x, spawn.y, spawn.x + spawn.w - 1, spawn.y + spawn.h - 1);
    SDL_RenderDrawLine(renderer, spawn.x + spawn.w - 1, spawn.y, spawn.x, spawn.y + spawn.h - 1);
    SDL_RenderSetClipRect(renderer, nullptr);
}
