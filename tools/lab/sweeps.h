#pragma once

#include <memory>

class Lab;
class SweepTab;

// The lab's Sweep tab, as the lab's frame and panel see it (sweep_tab.cpp on the desktop; the
// browser's lab has none, web/lab_no_sweep.cpp).

// Draws the tab's content.
void drawSweepTab(Lab& lab);
// Once a lab frame: takes a sweep that has ended.
void updateSweepTab(Lab& lab);
// Whether a sweep is going on, so that the lab keeps drawing its progress.
bool sweepTabBusy(const Lab& lab);
