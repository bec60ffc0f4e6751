#pragma once

#include "lab/panel_painter.h"
#include "lab/solve_here.h"
#include "sweep/sweep_cells.h"

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Lab;

// The Sweep tab: platform-sweep's cells over one movement parameter's range on the level the
// lab plays, with the lab's other parameters, run off the lab's frames; the sweep's picture of
// them, and any value tried live.
class SweepTab {
  public:
    int param;              // its place in kMotionParams
    std::string range;      // "A..B:STEP", as --vary reads it after NAME=
    std::string goalLines;  // the solver's goals, one a line
    bool each = true;       // also each of the level's objects, as --each
    int maxFrames = kDefaultSolveFrames;
    PanelPainter::Picture shown;  // where the panel drew the picture last, to be painted there

    SweepTab();
    SweepTab(const SweepTab&) = delete;
    SweepTab& operator=(const SweepTab&) = delete;
    ~SweepTab();  // stops a sweep going on

    // Starts a sweep on a thread of its own; false, with the lab's message saying why, when the
    // range, the goals or the frames are refused or a sweep is going on.
    bool start(Lab& lab);
    // Stops the sweep going on: the tab is free at once, the cells end on their own thread
    // after the frame each is on, and nothing of them is taken.
    void cancel(Lab& lab);
    bool busy() const { return going != nullptr; }
    // The sweep's progress: "3 of 12 done, now gravity=700 (touch 2)".
    std::string progress() const;
    // Once a lab frame: takes an ended sweep, its rows and its picture.
    void update(Lab& lab);

    // The last sweep's rows and picture; null before one has ended.
    const SweepRows* rows() const { return answered ? &*answered : nullptr; }
    SDL_Surface* picture() const { return drawn.get(); }
    // The row whose value (or pair of values) falls under the picture's pixel (x, y), the
    // nearest value's column for one parameter; false when none does.
    bool rowAt(int x, int y, std::size_t& row) const;
    // Gives the lab's parameters the row's values from the next frame played, as the
    // Movement parameters tab does.
    void tryRow(Lab& lab, std::size_t row);

  private:
    struct Run;
    std::unique_ptr<Run> going;
    std::vector<std::unique_ptr<Run>> ending;  // cancelled, their threads not yet ended
    std::optional<SweepRows> answered;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> drawn{nullptr, SDL_FreeSurface};

    void reap();
};

// The lab's Sweep tab, made the first time it is asked for.
SweepTab& sweepTab(Lab& lab);
