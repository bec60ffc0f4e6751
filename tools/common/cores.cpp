#include "cores.h"

#include <sched.h>

#include <thread>

int availableCores() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? static_cast<int>(online) : 1;
#endif
}

int threadsToUse(std::int64_t asked) {
    return asked != 0 ? static_cast<int>(asked) : availableCores();
}
