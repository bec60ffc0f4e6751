#pragma once

#include "check/holds.h"
#include "check/judge.h"
#include "check/properties.h"

// Shrinks a script that breaks `property`, delta-debugging style: first whole runs of frames
// are dropped, then runs are shortened, then keys are let go, as long as the script still
// breaks the property; the script is cut at the frame that breaks it. Every accepted step makes
// the script smaller (fewer frames, or as many in fewer runs, or as many runs with fewer keys),
// so shrinking ends, and its result breaks the property at its last frame.
Holds shrink(Judge& judge, Property property, const Holds& failing);

// Fewer frames, then fewer runs, then fewer keys held over the runs, then the smaller keys.
bool smaller(const Holds& a, const Holds& b);
