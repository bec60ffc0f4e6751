#pragma once

// The panel's side of the window's events (panel_input.cpp); the lab's side is in panel.h.

// Hands ImGui the events the lab has taken for the frame about to be drawn, and starts the
// frame's input with the pointer where those events leave it.
void handPanelInput();
// Drops every event waiting, as the panel stops.
void forgetPanelInput();
