#pragma once

class Lab;

// The panel's movement parameters: one input per parameter with the game's value beside it and
// a reset, and a reset of them all. A change applies from the next frame played.
void drawMotionPanel(Lab& lab);
