#pragma once

#include "constants.h"
#include "core.h"

#include <SDL.h>

#include <cstdint>
#include <string>

constexpr int kPanelWidth = 540;                          // pixels, beside the game's view
constexpr int kPlotsHeight = 180;                         // pixels, below the game's view
constexpr int kLabWidth = kScreenWidth + kPanelWidth;     // pixels, fits a 1280 x 720 screen
constexpr int kLabHeight = kScreenHeight + kPlotsHeight;  // pixels

// The lab's picture. The game's view, 640 x 480, which the game's frame draws with a software
// renderer of its own, whose present shows nothing; and the whole lab's picture, composed in
// memory each drawn frame (the view copied in, the overlays drawn by a software renderer, the
// panel painted) and shown in one copy, unless it is composed in the window's own pixels.
class LabPicture {
  public:
    SDL_Renderer* renderer = nullptr;  // the window's renderer

    LabPicture() = default;
    LabPicture(const LabPicture&) = delete;
    LabPicture& operator=(const LabPicture&) = delete;

    // Makes the view and the frame's texture for `core`'s window; false, with `error`, when
    // they cannot be made.
    bool make(const Core& core, std::string& error);
    void free();
    SDL_Surface* view() const { return viewPicture; }
    SDL_Renderer* viewDrawer() const { return drawer; }
    // Whether the view shows `frame`; redraw makes it be drawn again.
    bool shows(std::int64_t frame) const { return viewFrame == frame; }
    void drawn(std::int64_t frame) { viewFrame = frame; }
    void redraw() { viewFrame = -1; }
    // Starts a drawn frame: the view copied in and the panel's ground filled on the canvas,
    // which is null when it cannot be made. False when there is nothing to show this frame.
    bool begin(const Core& core);
    SDL_Surface* canvas() const { return aimed ? composed : nullptr; }
    SDL_Renderer* canvasDrawer() const { return composedDrawer; }  // draws the overlays
    // Shows the frame begun.
    void show();

  private:
    SDL_Surface* viewPicture = nullptr;
    SDL_Renderer* drawer = nullptr;
    std::int64_t viewFrame = -1;  // the frame the view shows
    SDL_Texture* frame = nullptr;
    SDL_Surface* composed = nullptr;  // the frame's pixels while it is being composed
    SDL_Renderer* composedDrawer = nullptr;
    bool inWindow = false;  // whether the frame begun is composed in the window's pixels
    bool aimed = false;     // whether the canvas could be made for it

    // The window's own pixels when the lab's picture can be composed in them; else null.
    void* windowPixels(const Core& core, int& pitch);
    // Points the canvas at the pixels composed in; false when it cannot be made.
    bool aimCanvas(void* pixels, int pitch);
};
