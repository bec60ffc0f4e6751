#pragma once

#include "lab/level_editor.h"
#include "lab/solve_here.h"
#include "lab/whole_run.h"
#include "level.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Lab;

// The keys held with Ctrl that edit mode takes; the lab's own keys are never held with it.
struct EditKey {
    SDL_Keycode key;
    const char* keyName;
    const char* what;
};

constexpr EditKey kEditKeys[] = {
    {SDLK_z, "Ctrl+Z", "edit mode: undo the last edit of the level (with Shift: redo)"},
    {SDLK_y, "Ctrl+Y", "edit mode: redo the last edit undone"},
    {SDLK_s, "Ctrl+S", "save the level to its file (--level's, else a new platform-lab-N.tmj)"},
};

// Seconds a lab frame waits for the whole take's re-play before it goes on drawing: a take of
// ten thousand frames is re-played within it, so the edit shows in the frame it was made in;
// a longer one goes on in the background and shows when it is done.
constexpr double kReplayWait = 0.008;
// Seconds a lab frame spends copying the take for its re-play, a part of it at a time.
constexpr double kCopyTime = 0.003;

// The lab's edit mode: the level edited under the recording, and after every edit the whole
// take played again from its first frame on the edited level, shown at the same frame, with the
// run before the edit as the ghost. The movement parameters can be changed for the whole take
// the same way. It owns the level the lab plays once the level has been edited.
class EditMode {
  public:
    bool on = false;
    // The movement parameters' switch: a change applies to the whole recording, re-played,
    // instead of from the next frame.
    bool wholeRecording = false;
    std::optional<LevelEditor> editor;  // made from the lab's level when edit mode is first on
    WholeRun wholeRun;
    std::string levelPath;   // the file Ctrl+S writes the level to; empty: a new file is made
    std::string saveAsPath;  // the panel's "Save level as" field
    SolveHere solve;         // "Solve from here", on the level the lab plays

    // The level the take's states were played on, which the lab plays and shows: null until
    // the first re-play of an edit has been taken.
    const Level* level() const { return shown.get(); }

    // Edit mode on, pausing the lab, or off; the first time, the editor takes the lab's level.
    void toggle(Lab& lab);
    // Once a lab frame, after its events: starts re-playing the take when the level has changed
    // since its run was last played, or a parameter was changed for the whole recording, and
    // takes a re-play that has ended.
    void update(Lab& lab);
    // The events edit mode takes: the mouse over the game's view while it is on, Ctrl+Z and
    // Ctrl+Y, and Ctrl+S at any time. Whether it took `event`.
    bool event(Lab& lab, const SDL_Event& event);
    // Whether the take is being re-played, so that nothing may change its keys until it is
    // done; the reason in `why` when it is.
    bool holdsTake(std::string& why) const;
    // Before the lab opens the level `path`: the editing starts afresh on it, Ctrl+S writing to
    // it, and edits not saved are kept in a new file first, which `note` then says. False, with
    // the reason in `note`, when no file could take them: the lab keeps the level.
    bool leaveLevel(Lab& lab, const std::string& path, std::string& note);
    // Waits for a re-play going on and takes it, so that the take's states are the edited
    // level's: the lab does this before it writes its trace.
    void finish(Lab& lab);

    // Writes the level to its file (Ctrl+S), or to a new platform-lab-N.tmj in the working
    // directory when it has none, or to `path` ("Save level as"); false with `error`.
    bool saveLevel(Lab& lab, std::string& error);
    bool saveLevelAs(Lab& lab, const std::string& path, std::string& error);
    // Counts the changes of the level the lab plays: each edit shown, each level opened.
    std::uint64_t levelChanges() const { return changes; }
    // Whether the level has edits not yet saved.
    bool unsaved() const { return editor && editor->history.unsaved(); }
    // Writes the level to a new platform-lab-N.tmj in `folder` ("" for the working directory),
    // its file from then on; the path written, or empty with `error`.
    std::string saveLevelAnew(Lab& lab, const std::string& folder, std::string& error);

    // Draws the edited level's rectangles over the game's view `view` at the frame's camera
    // position, the selected object with its corners, the spawn point's marker.
    void drawOverlay(SDL_Renderer* renderer, const SDL_Rect& view, int cameraX) const;

  private:
    std::shared_ptr<const Level> shown;
    std::uint64_t shownSerial = 0;         // the history's serial of the level shown
    std::uint64_t shownDrag = 0;           // the drag that made it, 0 for none
    std::shared_ptr<const Level> running;  // the level of the re-play busy
    std::uint64_t runningSerial = 0;
    std::uint64_t runningDrag = 0;
    bool motionPending = false;  // a parameter changed for the whole recording, not re-played
    bool completing = false;     // the take's frames not played yet are to be, on the level shown
    bool runningCompletes = false;  // the re-play busy is of the level shown, not of an edit
    std::uint64_t changes = 0;
    // The camera of the frame shown when the drag began: each step of a drag re-plays the take,
    // which can move the camera, and the object is to move as far as the pointer does.
    int dragCameraX = 0;

    void begin(Lab& lab);
    void startReplay(Lab& lab);
    void take(Lab& lab, std::vector<FrameState> states, TakeInput played);
    // The parameters changed in the panel since the take's own, given to the whole take.
    void applyMotion(Lab& lab);
    // The level's file is `path` from now on, and the take's saves name it.
    void named(Lab& lab, const std::string& path);
    // The mouse's position over the view as a world position, in the view as the drag found it.
    SDL_Point worldAt(int x, int y) const { return SDL_Point{x + dragCameraX, y}; }
};
