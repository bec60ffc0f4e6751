#pragma once

#include "lab/recording.h"

#include <SDL.h>

class Level;

constexpr int kPathFrames = 300;  // frames of path shown
// How a mark names the object concerned at its frame, its number following.
constexpr const char* kMarkedBlock = " at block ";

// What can be drawn over the game's view, each switched on its own; all but the frame's number
// and keys off at the start, so that the view is the game's.
class Overlays {
  public:
    bool box = false;      // the player's collision box, where the frame drew the player
    bool path = false;     // the path of the player's centre over the last kPathFrames frames
    bool objects = false;  // the level objects' rectangles
    bool ghost = false;    // the ghost's box and path, frame for frame with the live recording
    bool inputs = true;    // the frame's number and keys in a corner of the view, on at the start
    int concerned = -1;    // an object outlined apart from the others, by index; -1 for none

    // Draws the switched-on overlays for the recording's current frame, clipped to `view`,
    // the game's view in the window.
    void draw(SDL_Renderer* renderer, const Recording& recording, const Level& level,
              const SDL_Rect& view) const;
    // Draws the ghost's box and path at the live recording's current frame, in the live
    // camera's view, while the ghost's run has that frame.
    void drawGhost(SDL_Renderer* renderer, const Recording& live, const Recording& ghost,
                   const SDL_Rect& view) const;
};
