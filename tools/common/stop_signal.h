#pragma once

// Ctrl+C (SIGINT) and SIGTERM set a flag that a run reads after every frame, so that they stop
// it after the current frame however seldom it drains SDL's events (which is where SDL itself
// would report them). Installed before SDL starts, they keep SDL from installing its own. A
// signal the process was started ignoring (a background job of a shell) stays ignored, as SDL
// would leave it.
void catchStopSignals();

// Whether one of them has arrived since catchStopSignals.
bool stopRequested();
