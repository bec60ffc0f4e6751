#pragma once

#include "lab/recording.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Lab;

constexpr std::size_t kShownCheckFailures = 8;  // failed check lines the panel lists

// One of the take's check lines judged against the frame it checks.
struct CheckOutcome {
    std::int64_t frame;
    bool holds;
    std::string text;  // the replay tool's message when it fails: "check posX >= 500 failed at
                       // frame 120: posX 480"; the line itself when it holds
};

// The take's check lines as far as its frames are played: a line on a frame not played yet is
// not judged.
struct CheckReport {
    std::size_t judged = 0;             // lines on frames played
    std::size_t failing = 0;            // of those, the ones that do not hold
    std::vector<CheckOutcome> failed;   // the first `most` failing, by frame
    std::vector<CheckOutcome> atFrame;  // the lines on the frame shown, holding or not
};

// Judges the take's checks with touch and stand naming `objects`, the level played now, so that
// an edited level is judged as it stands; a line naming an object it no longer has fails.
CheckReport checkReport(const Recording& take, const std::vector<SDL_Rect>& objects,
                        std::size_t most = kShownCheckFailures);

// The Take tab's check lines: those that fail, with their frames and values, and the frame
// shown's own; nothing when the take has none.
void drawChecksSection(Lab& lab);
