// The browser's lab runs no sweeps: platform-sweep's cells and the checker they use are built
// for the desktop only, and the tab says so.
#include "lab/sweeps.h"

#include <imgui.h>

void drawSweepTab(Lab&) {
    ImGui::TextWrapped("Sweeps run in the desktop lab, platform-lab, or as platform-sweep.");
}

void updateSweepTab(Lab&) {}

bool sweepTabBusy(const Lab&) {
    return false;
}
