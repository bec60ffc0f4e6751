#pragma once

// The tools' exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;   // a file could not be read or written, no display; a difference
constexpr int kExitBadInput = 2;  // a bad script, bad options, a stored trace that is not one
constexpr int kExitInterrupted = 130;  // a quit request (SIGINT, SIGTERM) stopped the run
