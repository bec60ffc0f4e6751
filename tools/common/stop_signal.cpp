#include "common/stop_signal.h"

#include <csignal>
#include <initializer_list>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Under Node no signal reaches the tool: its launcher (web/platform-replay.js) takes them in a
// thread of its own and sets the first of the control words it shares with the tool.
EM_JS(int, launcherStopFlag, (), {
    if (Module.platformShared) {
        return Atomics.load(Module.platformShared, 0);
    }
    return 0;
});
#endif

namespace {

// Lock-free, so that the handler may set it and other threads read it.
std::atomic<bool> stopSeen{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void noteStop(int) {
    stopSeen.store(true, std::memory_order_relaxed);
}

}  // namespace

void catchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = noteStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

bool stopRequested() {
#ifdef __EMSCRIPTEN__
    return stopSeen.load() || launcherStopFlag() != 0;
#else
    return stopSeen.load();
#endif
}

const std::atomic<bool>& stopSignalFlag() {
    return stopSeen;
}
