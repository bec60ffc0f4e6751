#pragma once

// The whole tool: reads the options and the script, replays level one and writes the outputs.
// Returns the exit status.
int replayMain(int argc, char** argv);
