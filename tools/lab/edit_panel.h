#pragma once

class Lab;

// The panel's "Level" section: the edit mode's switch, the object selected as numbers, the
// edits the mouse does not make, undo and redo, the whole run's re-play and its check lines,
// "Solve from here" and the level's saves.
void drawEditPanel(Lab& lab);
