#include "lab/lab.h"

#include "common/key_state.h"
#include "common/stop_signal.h"
#include "lab/panel.h"
#include "lab/sweeps.h"

// The lab's events: the panel's, the lab's own keys and the close request; and the wait for
// them while nothing else would change the picture.

// Drawn frames after the last event, for the panel's hover, press and release to settle.
constexpr Uint64 kSettleMilliseconds = 500;
constexpr Sint32 kStopLookMilliseconds = 100;  // between two looks at the stop flag, idle

int Lab::collect(void* data, SDL_Event* event) {
    // SDL's own mark of the end of a poll, which every wait for events adds.
    if (event->type == SDL_POLLSENTINEL) {
        return 0;
    }
    Lab* lab = static_cast<Lab*>(data);
    const std::lock_guard<std::mutex> hold(lab->eventsLock);
    lab->events.push_back(*event);
    return 0;
}

void Lab::takeEvents() {
    // The game's frame drains the queue itself; the watch has seen every event either way.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<SDL_Event> taken;
    {
        const std::lock_guard<std::mutex> hold(eventsLock);
        taken.swap(events);
    }
    if (!taken.empty()) {
        lastEventTicks = SDL_GetTicks64();
    }
    // A step taken below plays the keys held now, those pressed with it included.
    playback.liveKeys = panelTakesText() ? 0u : heldKeys(SDL_GetKeyboardState(nullptr));
    for (const SDL_Event& event : panelEvents(taken)) {
        if (editMode.event(*this, event)) {
            continue;
        }
        if (event.type == SDL_QUIT) {
            quit = true;
        } else if (event.type == SDL_KEYDOWN &&
                   (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0 && !panelTakesText()) {
            for (const ControlKey& control : kControlKeys) {
                if (control.key == event.key.keysym.sym &&
                    (event.key.repeat == 0 || control.repeats)) {
                    perform(control.action);
                }
            }
        }
    }
    quit = quit || stopRequested();
    // Keys typed into a panel input are text there, never the game's.
    playback.liveKeys = panelTakesText() ? 0u : heldKeys(SDL_GetKeyboardState(nullptr));
}

bool Lab::idle() const {
    return playback.mode == Mode::kPaused && !behind() && !files.job.busy() &&
           !editMode.wholeRun.busy() && !editMode.solve.busy() && !sweepTabBusy(*this) &&
           !panelTakesText() && !panelBehind() &&
           SDL_GetTicks64() - lastEventTicks >= kSettleMilliseconds;
}

void Lab::waitForChange() {
    // SDL cannot be woken from a signal handler, so the wait looks at the flag now and then.
    while (!stopRequested() && SDL_WaitEventTimeout(nullptr, kStopLookMilliseconds) == 0) {
    }
}
