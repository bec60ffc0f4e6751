#pragma once

#include <SDL.h>

#include <vector>

class Lab;

constexpr SDL_Color kPanelColour{15, 15, 15, 255};  // ImGui's dark window colour

constexpr int kPlotFrames = 240;  // frames shown by the plots

// Starts ImGui for the window. The picture is to be cleared to kPanelColour before the panel
// is painted: ImGui draws no backgrounds of its own.
void startPanel(SDL_Window* window);
void stopPanel();
// Gives the panel the window's events, in order, and hands back those its next drawn frame is
// to see, in order: the lab acts on each as the panel sees it, so that a key is a command or
// text as the panel has it then. The rest wait for the frames after.
std::vector<SDL_Event> panelEvents(const std::vector<SDL_Event>& events);
// Whether events wait for a drawn panel.
bool panelBehind();
// Whether one of the panel's inputs is being typed in, so that the lab's keys are text there.
bool panelTakesText();

// The panel beside the game's view and the plots below it, drawn with ImGui and painted into
// `picture`, the lab's whole picture; its buttons act on the lab at once.
void drawPanel(Lab& lab, SDL_Surface& picture);
