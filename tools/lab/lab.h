#pragma once

#include "camera.h"
#include "common/script.h"
#include "constants.h"
#include "core.h"
#include "lab/controls.h"
#include "lab/edit_mode.h"
#include "lab/frame_player.h"
#include "lab/ghost.h"
#include "lab/lab_picture.h"
#include "lab/panel_view.h"
#include "lab/playback.h"
#include "lab/take.h"
#include "lab/take_files.h"
#include "level.h"
#include "player.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kLabProgram = "platform-lab";  // the name its messages start with

// The lab: level one played through the game's own frame function, every frame recorded, and
// the controls that move about in the recording, as a tool-assisted speedrun's editor has them.
class SweepTab;

class Lab {
  public:
    using Mode = Playback::Mode;
    using Edit = Playback::Edit;

    Core core;
    std::optional<Level> givenLevel;  // --level's level; level one without it
    LabPicture picture;               // the game's view and the whole lab's picture
    std::optional<Player> player;
    Camera camera;
    std::optional<FramePlayer> frames;  // the take's recorded frames, the ghost's, played headless
    Take take;                          // the take, its branches and its level
    Playback playback;                  // how frames are played: the mode, the speed, the keys held
    Ghost ghost;
    EditMode editMode;
    TakeFiles files;  // where the take is saved, the files that hold it, the save going on
    bool quit;
    PanelView view;
    std::shared_ptr<SweepTab> sweeps;  // the Sweep tab's sweep (lab/sweep_tab.h), once shown
    // Seconds on the clock that ends a tick at the top speed; a test hands it a fake.
    double (*clock)();

    Lab();
    // The level played: the level as edited, once it has been; else --level's, or level one.
    const Level& level();
    // After core.init: takes the window over for the lab, loads the sheet, starts ImGui, and
    // plays `script` when one is given (even an empty one), in read-only, else goes live in
    // read-write. `marks` are the labels of the script's mark lines and `checks` the
    // conditions of its check lines. False, with `error`, when something cannot be made.
    bool start(const std::optional<std::vector<KeyRun>>& script, const std::string& sheet,
               std::string& error, const std::vector<std::string>& marks = {},
               const std::vector<CheckLine>& checks = {});
    void stop();

    // One drawn frame: the events, the frames this speed asks for, the drawing, the present.
    void tick();
    // Whether the next tick would draw the same picture unless an event comes: paused, nothing
    // being played towards, no save being written, no whole take being re-played, no search
    // going on, no text being typed, and the panel settled since the last event.
    bool idle() const;
    // Waits, drawing nothing, for an event (an input, a resize, an expose) or a stop signal.
    void waitForChange();
    // The lab frame without its events and frames: the view drawn afresh, the overlays, the
    // panel and its plots, the present.
    void render();
    void perform(Action action);
    // Shows `frame` of the take, paused; beyond the frames played, once they are played.
    void seekTo(std::int64_t frame);
    // The parameters for the next frame, taken from the recording if the position moved.
    MotionParams& nextMotion();

    // The take's file (lab_takes.cpp). Each reports in `view.message`, and a failure on standard
    // error too. A save is written beside the frames (files.job); finishSave waits for it.
    bool openRecording(const std::string& path);
    // A level drawn in Tiled, played from then on: a new take on it, paused at frame 0, the
    // take it replaces kept as a branch and the ghost, which ran on the other level, dropped.
    bool openLevel(const std::string& path);
    // False, with `view.message`, when the save could not start.
    bool startSave(const std::string& path);
    void saveAs(const std::string& path);
    // Waits for a save being written and reports it; whether it (or the last one) succeeded.
    bool finishSave();
    // The take from `frame` on replaced by frames played with `keys` and `motion`, as a
    // re-record from there; the take kept as a branch, `origin` saying why (lab_solve.cpp).
    void takeFrom(std::int64_t frame, const std::vector<unsigned>& keys, const MotionParams& motion,
                  const std::string& origin);
    // The branches and the markers (lab_takes.cpp).
    void loadBranch(std::size_t index);
    void deleteBranch(std::size_t index);
    void ghostBranch(std::size_t index);
    // Marks the frame shown with the name typed in the panel, or its number when none is.
    void markShown();
    // Whether the keys of the frame shown may be set from the panel: paused, read-write, on a
    // frame of the take.
    bool keysEditable() const;
    // The frame shown played again with `keys`: a re-record from there.
    void setFrameKeys(unsigned keys);

  private:
    std::mutex eventsLock;
    std::vector<SDL_Event> events;  // every event SDL queued since the last tick
    Uint64 lastEventTicks = 0;      // SDL's milliseconds when the last event was taken

    static int collect(void* lab, SDL_Event* event);
    void takeEvents();
    void runFrames();
    // Plays towards seekTarget, and the ghost's branch towards the frame shown, within the
    // tick's time.
    void catchUp();
    // Whether there is anything for catchUp to play.
    bool behind() const;
    // One frame in the current mode; false when nothing more can be played.
    bool advance();
    // Moves on to the take's next frame, playing it with its own keys if it has not been.
    void stepRecorded();
    // Plays one frame from the current position with `held` and records it; from before the
    // end of the take, a re-record, which keeps the take as a branch first.
    bool play(unsigned held);
    // Keeps the take as a branch, and shows it as the ghost when no script is shown.
    void keepBranch(const std::string& origin);
    // After the take was replaced: the view, the parameters and the timeline start afresh.
    void takeReplaced();
    void drawView();
    void compose();
};
