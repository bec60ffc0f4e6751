// The solver's pool of threads in the browser, which has none (see lab_threads.cpp): a job runs
// for each of the pool's places in turn, on the caller. The search's jobs share out their work
// as they go, so the first takes it all and the others find none left; the results are the
// same, and the progress is ticked between the jobs.

#include "solve/workers.h"

Workers::Workers(int count) : threads(static_cast<std::size_t>(count)) {}

Workers::~Workers() = default;

void Workers::run(const std::function<void(int)>& work, const std::function<void()>& tick,
                  std::chrono::milliseconds) {
    for (int thread = 0; thread < count(); ++thread) {
        work(thread);
        tick();
    }
}
