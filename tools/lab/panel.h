#pragma once

class Lab;

constexpr int kPlotFrames = 240;  // frames shown by the plots

// The panel beside the game's view and the plots below it, drawn with ImGui; its buttons act
// on the lab at once.
void drawPanel(Lab& lab);
