#include "pacer.h"

#include "constants.h"

#include <cerrno>
#include <cmath>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

constexpr double kFramePeriod = kTimeStep;  // seconds per frame, the game's time step
#ifdef __EMSCRIPTEN__
constexpr double kMillisPerSecond = 1000.0;  // the browser's clocks count milliseconds
// Seconds before its deadline that a display frame still counts as reaching it: the browser
// coarsens its frame times, and a display of exactly 62.5 Hz must show every frame.
constexpr double kDisplayFrameTolerance = 0.001;
// The browser shows the canvas only once the game has handed control back at a display frame,
// and its present does not wait for one, so the pacer's sleep is also the present: every frame
// sleeps, at least until the next display frame.
constexpr bool kSleepsEveryFrame = true;
#else
constexpr double kSecondsPerNano = 1e-9;
constexpr long kNanosPerSecond = 1000000000;
constexpr bool kSleepsEveryFrame = false;  // a vsync present has waited already
#endif

#ifdef __EMSCRIPTEN__
// The time of the display frame the game was last woken at, in the milliseconds of
// performance.now(); before the first one, the time now. The pacer reads it as the desktop's
// reads the clock after a vsync present: the deadlines then keep step with the display.
EM_JS(double, displayFrameTime, (), {
    if (Module.platformDisplayFrame) {
        return Module.platformDisplayFrame;
    }
    return performance.now();
});

// Hands control back to the browser (Asyncify) until the first display frame at or after
// `notBefore`, in milliseconds, and at least until the next one.
EM_ASYNC_JS(void, waitForDisplayFrame, (double notBefore), {
    for (;;) {
        Module.platformDisplayFrame =
            await new Promise(function(resolve) { requestAnimationFrame(resolve); });
        if (Module.platformDisplayFrame >= notBefore) {
            return;
        }
    }
});
#endif

namespace {

#ifdef __EMSCRIPTEN__
double displaySeconds() {
    return displayFrameTime() / kMillisPerSecond;
}

// The page cannot block: the game waits for display frames, so that a display of 62.5 Hz or
// less shows one frame per refresh, as under vsync on the desktop, and a faster one the 16 ms
// step. A page in the background gets no display frames, and the game waits with it.
void sleepUntil(double deadline) {
    waitForDisplayFrame((deadline - kDisplayFrameTolerance) * kMillisPerSecond);
}
#else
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
    if (step.wait > 0.0 || kSleepsEveryFrame) {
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
#ifdef __EMSCRIPTEN__
    return Clock{displaySeconds, sleepUntil};
#else
    return Clock{monotonicSeconds, sleepUntil};
#endif
}
