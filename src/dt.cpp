#include "dt.h"

constexpr float kMaxStep = 0.15f;  // seconds

DeltaTime::DeltaTime() : lastCount(counterToFloat(SDL_GetPerformanceCounter())) {}

float DeltaTime::getDt() {
    prevCount = lastCount;
    lastCount = counterToFloat(SDL_GetPerformanceCounter());
    dt = step(prevCount, lastCount, counterToFloat(SDL_GetPerformanceFrequency()));
    return dt;
}

float DeltaTime::step(float prevCount, float lastCount, float frequency) {
    const float ticks = lastCount - prevCount;
    const float seconds = ticks / frequency;
    return seconds > kMaxStep ? kMaxStep : seconds;
}

float DeltaTime::counterToFloat(Uint64 count) {
    return static_cast<float>(count);
}
