#pragma once

// What /proc tells about a running process.

#include <sys/types.h>

#include <optional>

namespace support {

// Whether the process has installed a handler for `sig` (SigCgt in /proc/<pid>/status).
bool catchesSignal(pid_t pid, int sig);

// User plus system CPU time of a process, in seconds, from /proc/<pid>/stat.
std::optional<double> cpuSeconds(pid_t pid);

}  // namespace support
