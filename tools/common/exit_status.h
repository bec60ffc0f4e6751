#pragma once

// The exit statuses of every tool, one table, which each tool's --help prints (kExitStatusHelp).
constexpr int kExitDone = 0;
constexpr int kExitNo = 1;        // the answer is no: a difference, a failed check or property,
                                  // no input reaching the goal within the bound
constexpr int kExitBadInput = 2;  // bad options, a bad script, level or goal, a stored trace
                                  // that is not one
constexpr int kExitGaveUp = 3;    // a limit (the solver's memory) ran out before an answer
constexpr int kExitFailure = 4;   // a file could not be read or written, no display, out of
                                  // memory
constexpr int kExitInterrupted = 130;  // a quit request (SIGINT, SIGTERM, SIGHUP) stopped the run

constexpr const char* kExitStatusHelp =
    "Exit status, the same for every tool of Platform Test!:\n"
    "  0    done: the run played, the goal found, every property held, the traces equal\n"
    "  1    the answer is no: --expect found a difference, a check line failed, a\n"
    "       property failed, no input reaches the goal within --max-frames\n"
    "  2    bad input: bad options, a bad script, level or goal, a stored trace that\n"
    "       is not one\n"
    "  3    gave up: --max-memory ran short before an answer\n"
    "  4    a file could not be read or written, no display, out of memory\n"
    "  130  stopped by SIGINT, SIGTERM or SIGHUP\n";
