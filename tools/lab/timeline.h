#pragma once

#include "lab/recording.h"

#include <cstdint>

constexpr std::int64_t kTimelineMinSpan = 16;  // frames in view at the closest zoom
constexpr double kTimelineZoomStep = 2.0;      // the span's factor per notch of the wheel

// The panel's timeline over the recording: a window of its frames, zoomed with the mouse wheel
// so that one frame can be picked out of millions, the markers and the frames not yet played
// shown on it, and Ctrl+click to type a frame.
class Timeline {
  public:
    std::int64_t first = 0;  // the first frame in view
    std::int64_t span = 0;   // frames in view after the first; 0: the whole recording

    // The frames in view, kept within 0 to total.
    std::int64_t viewFirst(std::int64_t total) const;
    std::int64_t viewLast(std::int64_t total) const;
    // Narrows the view by kTimelineZoomStep for each notch (widens it for a negative count),
    // keeping `around` where it was in the view.
    void zoom(double notches, std::int64_t around, std::int64_t total);
    // Moves the view, at its zoom, to `frame`'s middle when the frame lies outside it.
    void follow(std::int64_t frame, std::int64_t total);
    // Draws the timeline at the recording's position; true, with `picked`, when a frame was
    // picked on it (dragged to, clicked or typed). `picked` lies within 0 to total().
    bool draw(const Recording& recording, std::int64_t& picked);
};
