#pragma once

#include <atomic>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) set a flag that a run reads after
// every frame, so that they stop it after the current frame however seldom it drains SDL's
// events (which is where SDL itself would report the first two), and that a read waiting for
// input looks at. runTool installs them first thing, before SDL starts, so that SDL leaves
// them alone. A signal the process was started ignoring (a background job of a shell, nohup)
// stays ignored, as SDL would leave it.
void catchStopSignals();

// Whether one of them has arrived since catchStopSignals.
bool stopRequested();

// The flag they set, for threads that look at it within long work of their own (a search's
// frames); under Node, where no signal reaches the tool, it stays clear.
const std::atomic<bool>& stopSignalFlag();
