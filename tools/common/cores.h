#pragma once

#include <cstdint>

constexpr std::int64_t kMaxThreads = 1024;  // threads a run may be given

// The cores this process may run on (its CPU affinity), at least 1; 1 where there are no
// threads (the browser build).
int availableCores();

// The threads a run is given: `asked` (--threads), or one for each core it may run on when that
// is 0.
int threadsToUse(std::int64_t asked);

// The memory this process may use, in bytes: the machine's, or less where a limit on its
// address space or its data (ulimit -v, -d) says so.
std::uint64_t usableMemory();
