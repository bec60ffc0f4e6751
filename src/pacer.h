#pragma once

// Holds frames to the game's time step where vertical sync does not (software renderers,
// virtual machines, fast displays). With a 60 Hz vsync the present already waits, and so
// the pacer never does. In the browser, whose present never waits, the pacer's sleep waits for
// the display instead, so that the rule comes out the same there.
class FramePacer {
  public:
    struct Step {
        double deadline;  // seconds on the pacer's clock: when the next frame may start
        double wait;      // seconds to wait now
    };

    // Where the pacer reads the time and sleeps; a test hands it fakes.
    struct Clock {
        double (*now)();                      // seconds
        void (*sleepUntil)(double deadline);  // returns no earlier than `deadline`, in seconds
    };

    Clock clock;
    double deadline;  // seconds on the clock

    FramePacer();  // on the system clock
    explicit FramePacer(Clock clock);
    // Called after each present: sleeps until the frame's deadline, if it is still ahead.
    void wait();

    // The deadline rule: the deadline advances one period per frame; an early frame waits
    // for it, and a frame more than one period late starts afresh from now.
    static Step next(double deadline, double now, double period);

    // CLOCK_MONOTONIC, and one sleep to an absolute deadline on it.
    static Clock systemClock();
};
