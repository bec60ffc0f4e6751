#pragma once

class Lab;

// The panel's sections for the take as a whole: its file (open, save in place, save as), its
// markers, and the branches of the session.
void drawFileSection(Lab& lab);
void drawMarkersSection(Lab& lab);
void drawBranchesSection(Lab& lab);
