#pragma once

// Level one played with changed movement parameters, worked out by the model in tests/model.

namespace motion_cases {

struct FallCase {
    const char* what;
    int gravity;          // pixels per second squared
    int firstPixelFrame;  // the first frame after the spawn whose motion moves the player down
    int landingFrame;     // the frame that ends with the player resting on the ground
    int landingY;         // posY there
};

struct JumpHeightCase {
    const char* what;
    int jumpSpeed;   // pixels per second, without the power-up
    int height;      // pixels above the take-off
    int topSteps;    // steps from the take-off, counted from 1, to the first one at the top
    int powerTimer;  // after the jump: the power-up stays untaken
};

struct SprintCase {
    const char* what;
    const char* multiplier;  // as a script writes it
    int velX;                // pixels per second after the run-up
    int pixelsPerStep[10];   // posX's change in each step after it, on the ground
};

#include "motion_params.inc"

}  // namespace motion_cases
