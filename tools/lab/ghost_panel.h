#pragma once

class Lab;

// The panel's ghost: its switch and source, and its state at the frame shown beside the live
// one, with the difference in posX and posY.
void drawGhostPanel(Lab& lab);
