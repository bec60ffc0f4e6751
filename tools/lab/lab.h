#pragma once

#include "camera.h"
#include "constants.h"
#include "controls.h"
#include "core.h"
#include "ghost.h"
#include "overlays.h"
#include "param_inputs.h"
#include "player.h"
#include "recording.h"
#include "script.h"
#include "script_player.h"

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kLabProgram = "platform-lab";       // the name its messages start with
constexpr int kPanelWidth = 540;                          // pixels, beside the game's view
constexpr int kPlotsHeight = 180;                         // pixels, below the game's view
constexpr int kLabWidth = kScreenWidth + kPanelWidth;     // pixels, fits a 1280 x 720 screen
constexpr int kLabHeight = kScreenHeight + kPlotsHeight;  // pixels

// The lab: level one played through the game's own frame function, every frame recorded, and
// the controls that move about in the recording.
class Lab {
  public:
    enum class Mode { kLive, kPlay, kPaused };

    Core core;
    SDL_Renderer* renderer;  // the window's renderer
    // The game's view, 640 x 480: the game's frame draws it with a software renderer of its
    // own, whose present shows nothing, and the window shows it through a texture.
    SDL_Surface* viewPicture;
    SDL_Renderer* viewDrawer;
    SDL_Texture* view;
    std::optional<Player> player;
    Camera camera;
    Recording recording;
    std::vector<KeyRun> script;  // the script played from the start, or nothing
    ScriptPlayer scriptPlayer;   // where in it the lab is
    Mode mode;
    int speed;  // index into kSpeeds
    int heldFor;
    unsigned liveKeys;  // the game keys held now, as key bits
    Overlays overlays;
    Ghost ghost;
    bool quit;
    std::string recordPath;
    std::string message;     // the last thing the panel reports: a save, a bound reached
    std::int64_t viewFrame;  // the frame the view shows, -1 when it is to be drawn again
    // The movement parameters the next frame plays with, as last taken from the recording at
    // frame motionFrame or changed in the panel since. Moving elsewhere in the recording takes
    // them from there, so rewinding past a change undoes it.
    MotionParams motion;
    std::int64_t motionFrame;
    ParamInputs paramInputs;  // the panel's parameter fields, kept between drawn frames
    // Seconds on the clock that ends a tick at the top speed; a test hands it a fake.
    double (*clock)();

    Lab();
    // After core.init: takes the window over for the lab, loads the sheet, starts ImGui, and
    // plays `script` when one is given (even an empty one), else goes live. False, with
    // `error`, when something cannot be made.
    bool start(const std::optional<std::vector<KeyRun>>& script, const std::string& sheet,
               std::string& error);
    void stop();

    // One drawn frame: the events, the frames this speed asks for, the drawing, the present.
    void tick();
    // The lab frame without its events and frames: the view drawn afresh, the overlays, the
    // panel and its plots, the present.
    void render();
    void perform(Action action);
    // Writes the recording to --record's file, or to a new file in the working directory.
    bool save(std::string& error);
    // Writes the recording to a new file in `folder` ("" for the working directory); the path
    // written, or empty with `error`.
    std::string saveAnew(const std::string& folder, std::string& error) const;
    // The parameters for the next frame, taken from the recording if the position moved.
    MotionParams& nextMotion();

  private:
    std::mutex eventsLock;
    std::vector<SDL_Event> events;  // every event SDL queued since the last tick

    static int collect(void* lab, SDL_Event* event);
    void takeEvents();
    void runFrames();
    // One frame in the current mode; false when nothing more can be played.
    bool advance();
    // Plays one frame from the current position with `held` and records it.
    bool play(unsigned held);
    void dropScript();
    void drawView();
    void compose();
};
