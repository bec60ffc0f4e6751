#pragma once

#include <SDL.h>

class Lab;

constexpr SDL_Color kPanelColour{15, 15, 15, 255};  // ImGui's dark window colour

constexpr int kPlotFrames = 240;  // frames shown by the plots

// Starts ImGui for the window. The picture is to be cleared to kPanelColour before the panel
// is painted: ImGui draws no backgrounds of its own.
void startPanel(SDL_Window* window);
void stopPanel();
// Gives ImGui one of the window's events, which it sees with the next drawn panel, or later
// when it would undo a key's or a mouse button's change the panel has not yet drawn with.
void panelEvent(const SDL_Event& event);
// Whether events wait for a drawn panel.
bool panelBehind();
// Whether one of the panel's inputs is being typed in, so that the lab's keys are text there.
bool panelTakesText();
// Whether the mouse is over one of the panel's windows, so that its clicks are the panel's.
bool panelTakesMouse();

// The panel beside the game's view and the plots below it, drawn with ImGui and painted into
// `picture`, the lab's whole picture; its buttons act on the lab at once.
void drawPanel(Lab& lab, SDL_Surface& picture);
