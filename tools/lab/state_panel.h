#pragma once

class Lab;

// The panel's fixed top, above its scrolling part: the frame, the modes, the frame's keys (set
// from here while paused in read-write), the timeline and what is being done (a seek, a save).
void drawPanelTop(Lab& lab);
// The player's state at the frame shown.
void drawStateFields(Lab& lab);
// The frame's number and keys in a corner of the game's view, where they never scroll away.
void drawViewInputs(Lab& lab);
