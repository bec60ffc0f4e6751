#pragma once

#include <SDL.h>

#include <string>

// What the lab's own keys and buttons do. None of them is a key the game reads (arrows, left
// shift, space).
enum class Action {
    kPauseResume,
    kPlay,
    kStepForward,
    kStepBack,
    kSlower,
    kFaster,
    kFirst,
    kLast,
    kRestart,
    kSave,
    kToggleEdit,
    kEditLevel,
    kToggleSnap,
    kDeleteObject,
    kMark,
    kPreviousMarker,
    kNextMarker,
    kToggleBox,
    kTogglePath,
    kToggleObjects,
    kToggleGhost,
    kToggleInputs,
};

struct ControlKey {
    SDL_Keycode key;
    Action action;
    bool repeats;  // whether a held key acts again at the keyboard's repeat rate
    const char* keyName;
    const char* what;
};

constexpr ControlKey kControlKeys[] = {
    {SDLK_p, Action::kPauseResume, false, "P", "pause; go on live from this frame"},
    {SDLK_RETURN, Action::kPlay, false, "Enter", "play the recording from this frame"},
    {SDLK_n, Action::kStepForward, true, "N",
     "step one frame forward (read-write: with the keys held now)"},
    {SDLK_b, Action::kStepBack, true, "B", "step one frame back"},
    {SDLK_MINUS, Action::kSlower, true, "-", "slower"},
    {SDLK_EQUALS, Action::kFaster, true, "=", "faster"},
    {SDLK_HOME, Action::kFirst, false, "Home", "frame 0, before the first"},
    {SDLK_END, Action::kLast, false, "End", "last frame"},
    {SDLK_t, Action::kToggleEdit, false, "T", "read-only / read-write"},
    {SDLK_e, Action::kEditLevel, false, "E", "edit mode: edit the level under the take (paused)"},
    {SDLK_g, Action::kToggleSnap, false, "G",
     "edit mode: move and size by whole pixels / to the grid"},
    {SDLK_DELETE, Action::kDeleteObject, false, "Delete", "edit mode: delete the object selected"},
    {SDLK_m, Action::kMark, false, "M", "mark this frame (the name typed in the panel)"},
    {SDLK_LEFTBRACKET, Action::kPreviousMarker, true, "[", "previous marker"},
    {SDLK_RIGHTBRACKET, Action::kNextMarker, true, "]", "next marker"},
    {SDLK_r, Action::kRestart, false, "R", "restart: spawn again, the take kept as a branch"},
    {SDLK_w, Action::kSave, false, "W", "save the recording to its file"},
    {SDLK_1, Action::kToggleBox, false, "1", "collision box"},
    {SDLK_2, Action::kTogglePath, false, "2", "path"},
    {SDLK_3, Action::kToggleObjects, false, "3", "objects"},
    {SDLK_4, Action::kToggleGhost, false, "4", "ghost"},
    {SDLK_5, Action::kToggleInputs, false, "5", "the frame and its keys on the view"},
};

// A button's or a switch's label: its text and the key that does the same, "Back (B)".
inline std::string controlLabel(const char* text, Action action) {
    for (const ControlKey& control : kControlKeys) {
        if (control.action == action) {
            return std::string(text) + " (" + control.keyName + ")";
        }
    }
    return text;
}

// A speed: how many drawn frames each simulated frame is held for, and how many frames are
// simulated per drawn frame (0: as many as fit in the frame's time).
struct Speed {
    const char* name;
    int hold;
    int frames;
};

constexpr Speed kSpeeds[] = {
    {"1/8x", 8, 1}, {"1/4x", 4, 1}, {"1/2x", 2, 1}, {"1x", 1, 1},
    {"2x", 1, 2},   {"4x", 1, 4},   {"8x", 1, 8},   {"max", 1, 0},
};
constexpr int kNormalSpeed = 3;        // index of 1x in kSpeeds
constexpr double kFastBudget = 0.010;  // seconds of frames per drawn frame at the top speed
constexpr int kClockCheckEvery = 256;  // frames between two looks at the clock at that speed
constexpr int kSpeedCount = static_cast<int>(sizeof kSpeeds / sizeof kSpeeds[0]);
