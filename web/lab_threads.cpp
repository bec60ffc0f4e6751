// The lab's threads in the browser. The lab writes a save on a thread of its own (SaveJob), so
// that its window goes on meanwhile; its searches and re-plays go to Web Workers instead
// (lab_solve_job.cpp, lab_replay_job.cpp). The browser build has no threads: they would need
// SharedArrayBuffer, which only a cross-origin isolated page gets, and SDL and ImGui built for
// them. So a thread's work runs at once, as it starts, and the lab finds it ended when it looks:
// the same results, while the page waits for a long one.
// emscripten's C library declares these weak, for a build without threads to replace.

#include <pthread.h>

#include <cerrno>
#include <map>

namespace {

std::map<pthread_t, void*> results;  // of the threads not joined yet
pthread_t lastThread = 0;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*),
                              void* argument) {
    *thread = ++lastThread;
    results[*thread] = start(argument);
    return 0;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
    const auto found = results.find(thread);
    if (found == results.end()) {
        return ESRCH;
    }
    if (result != nullptr) {
        *result = found->second;
    }
    results.erase(found);
    return 0;
}
