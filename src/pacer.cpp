#include "pacer.h"

#include "constants.h"

constexpr double kFramePeriod = kTimeStep;  // seconds per frame, the game's time step
constexpr double kSpinMargin = 0.001;       // seconds left to the counter after SDL_Delay

namespace {

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

FramePacer::FramePacer() : deadline(nowSeconds()) {}

void FramePacer::wait() {
    const Step step = next(deadline, nowSeconds(), kFramePeriod);
    deadline = step.deadline;
    if (step.wait > kSpinMargin) {
        // SDL_Delay may oversleep by a scheduler tick; the last millisecond is spun.
        SDL_Delay(static_cast<Uint32>((step.wait - kSpinMargin) * 1000.0));
    }
    while (step.wait > 0.0 && nowSeconds() < deadline) {
    }
}

FramePacer::Step FramePacer::next(double deadline, double now, double period) {
    double next = deadline + period;
    if (now - next > period) {
        next = now;
    }
    return Step{next, next > now ? next - now : 0.0};
}
