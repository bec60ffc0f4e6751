#pragma once

#include <SDL.h>

// Measures real time between calls from the performance counter, capped at 0.15 seconds.
// The counter readings are kept as 32-bit floats, so a large counter gives coarse steps.
class DeltaTime {
  public:
    float lastCount;
    float prevCount;
    float dt;

    DeltaTime();
    float getDt();

    // The step in seconds between two stored readings at the given counter frequency.
    static float step(float prevCount, float lastCount, float frequency);
    // Rounds a counter value once to the nearest float.
    static float counterToFloat(Uint64 count);
};
