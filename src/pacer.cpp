#include "pacer.h"

#include "constants.h"

#include <cerrno>
#include <cmath>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

constexpr double kFramePeriod = kTimeStep;  // seconds per frame, the game's time step
constexpr double kSecondsPerNano = 1e-9;
#ifdef __EMSCRIPTEN__
constexpr double kMillisPerSecond = 1000.0;  // the browser's timers count milliseconds
#else
constexpr long kNanosPerSecond = 1000000000;
#endif

namespace {

double toSeconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * kSecondsPerNano;
}

// The deadline and the sleep read the same clock. SDL's performance counter may count on
// CLOCK_MONOTONIC_RAW, whose seconds drift from these, so it is not used here.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return toSeconds(now);
}

#ifdef __EMSCRIPTEN__
// The browser's page cannot block: the sleep hands control back to it (Asyncify) until a timer
// calls the game again, whole milliseconds later; a timer that comes early sleeps again.
void sleepUntil(double deadline) {
    for (double now = monotonicSeconds(); now < deadline; now = monotonicSeconds()) {
        emscripten_sleep(static_cast<unsigned>(std::ceil((deadline - now) * kMillisPerSecond)));
    }
}
#else
// The first whole nanosecond that reads back as no earlier than `seconds`.
timespec fromSeconds(double seconds) {
    const double whole = std::floor(seconds);
    timespec time{};
    time.tv_sec = static_cast<time_t>(whole);
    time.tv_nsec = static_cast<long>(std::ceil((seconds - whole) * kNanosPerSecond));
    while (toSeconds(time) < seconds) {
        ++time.tv_nsec;
    }
    if (time.tv_nsec >= kNanosPerSecond) {
        time.tv_sec += 1;
        time.tv_nsec -= kNanosPerSecond;
    }
    return time;
}

// The one place the frame waits: a single sleep to the absolute deadline, taken up again
// when a signal interrupts it. A quit signal is seen by the next frame's event drain.
void sleepUntil(double deadline) {
    const timespec until = fromSeconds(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
#endif

}  // namespace

FramePacer::FramePacer() : FramePacer(systemClock()) {}

FramePacer::FramePacer(Clock clock) : clock(clock), deadline(clock.now()) {}

void FramePacer::wait() {
    const Step step = next(deadline, clock.now(), kFramePeriod);
    deadline = step.deadline;
    if (step.wait > 0.0) {
        clock.sleepUntil(deadline);
    }
}

FramePacer::Step FramePacer::next(double deadline, double now, double period) {
    double next = deadline + period;
    if (now - next > period) {
        next = now;
    }
    return Step{next, next > now ? next - now : 0.0};
}

FramePacer::Clock FramePacer::systemClock() {
    return Clock{monotonicSeconds, sleepUntil};
}
