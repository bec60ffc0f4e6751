#pragma once

// Runs a tool's main, `body`, after what every tool does first, before anything can fail and
// before a signal can find the default action in place:
// - names the program in every message (setProgramName);
// - catches the stop signals (catchStopSignals);
// - ignores SIGPIPE and SIGXFSZ, so that a reader that has gone and a file-size limit are a
//   failed write ("Broken pipe", "File too large") that the tool reports and cleans up after;
// - puts /dev/null in place of a closed standard error, so that no file opened later takes
//   its descriptor and the messages with it (when it cannot, the tool ends with status 1).
// Running out of memory anywhere in `body` ends the tool with one line and status 1, once the
// destructors have removed what was unfinished.
int runTool(const char* programName, int (*body)(int argc, char** argv), int argc, char** argv);
