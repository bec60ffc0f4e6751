// The cells' run, shared by the sweep's files: played on the threads (sweep_units.cpp). Not part
// of sweep-lib's interface.
#pragma once

#include "core.h"
#include "player.h"
#include "sweep/sweep_cells.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace sweeping {

// One piece of work on a thread: a goal's search at a row's values, the joint search of
// --each's objects, or the check.
struct Unit {
    enum class Kind { kGoal, kEach, kCheck } kind;
    std::size_t row;
    std::size_t goal;  // kGoal: its column
};

class CellsRun {
  public:
    explicit CellsRun(const SweepCells& cells) : cells(cells) {}

    SweepRows run();

  private:
    const SweepCells& cells;
    Core core;  // the searches play on copies of it, which draw nothing
    SweepRows rows;
    std::vector<Player> prototypes;                      // per row
    std::vector<std::unique_ptr<CheckProgress>> checks;  // per row, with the check
    std::vector<Unit> units;
    std::uint64_t searchBytes = 0;  // each search's share of the memory
    int searchThreads = 1;          // each unit's threads
    int atOnce = 1;                 // units run at once
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> latest{0};  // the unit started last, for the progress
    std::chrono::steady_clock::time_point started;

    bool stopping() const { return cells.stop != nullptr && cells.stop->load(); }
    void planUnits();
    void runUnits();
    SweepProgress progress() const;
    void runUnit(const Unit& unit);
    void searchUnit(const Unit& unit);
    void checkUnit(const Unit& unit);
};

}  // namespace sweeping
