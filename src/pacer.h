#pragma once

#include <SDL.h>

// Holds frames to the game's time step where vertical sync does not (software renderers,
// virtual machines, fast displays). With a 60 Hz vsync the present already waits, and so
// the pacer never does.
class FramePacer {
  public:
    struct Step {
        double deadline;  // seconds on the pacer's clock: when the next frame may start
        double wait;      // seconds to wait now
    };

    double deadline;  // seconds on the performance counter

    FramePacer();
    // Called after each present: waits until the frame's deadline.
    void wait();

    // The deadline rule: the deadline advances one period per frame; an early frame waits
    // for it, and a frame more than one period late starts afresh from now.
    static Step next(double deadline, double now, double period);
};
