#pragma once

#include "lab/overlays.h"
#include "lab/param_inputs.h"
#include "lab/timeline.h"

#include <string>

// What the panel shows beside the take and keeps from one drawn frame to the next: the
// overlays switched on, the timeline's zoom, what its inputs hold, and its last report.
struct PanelView {
    // What the panel's text inputs hold between drawn frames.
    struct Typed {
        std::string markName;
        std::string markRefusal;  // why the name last entered was refused
        std::string openPath;
        std::string levelPath;
        std::string saveAsPath;
    };

    Overlays overlays;
    Timeline timeline;
    ParamInputs paramInputs;  // the parameter fields
    Typed typed;
    std::string message;  // the last thing the panel reports: a save, a bound reached
};
