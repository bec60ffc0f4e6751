// The sweep's run, shared by its files: the inputs read and the work run (sweep.cpp), its
// units played on the threads (sweep_units.cpp). Not part of sweep-lib's interface.
#pragma once

#include "check/check_run.h"
#include "check/world.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "sweep/sweep_options.h"
#include "sweep/sweep_table.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sweeping {

// One piece of work on a thread: a goal's search at a row's values, the joint search of
// --each's objects, or the check.
struct Unit {
    enum class Kind { kGoal, kEach, kCheck } kind;
    std::size_t row;
    std::size_t goal;  // kGoal: its column
};

class Sweep {
  public:
    explicit Sweep(const SweepOptions& options) : options(options) {}

    int run();

  private:
    const SweepOptions& options;
    Core core;
    std::optional<Level> fileLevel;
    const Level* level = nullptr;
    std::optional<CheckLevel> checkedLevel;
    std::vector<Goal> goals;   // the columns' goals: --goal's, then --each's objects
    std::size_t eachFrom = 0;  // the first of --each's columns
    SweepTable table;
    std::vector<std::vector<KeyRun>> rowSets;  // per row, --set's lines and then its values
    std::vector<Player> prototypes;            // per row
    std::vector<std::unique_ptr<CheckProgress>> checks;  // per row, with --check
    std::vector<CheckResult> checkResults;               // per row, with --check
    std::vector<Unit> units;
    std::uint64_t searchBytes = 0;  // each search's share of --max-memory
    int searchThreads = 1;          // each unit's threads
    int atOnce = 1;                 // units run at once
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> latest{0};  // the unit started last, for the progress line
    std::chrono::steady_clock::time_point started;

    int sweep();
    int readInputs();
    int readGoals();
    void planUnits();
    void runUnits();
    void runUnit(const Unit& unit);
    void searchUnit(const Unit& unit);
    void checkUnit(const Unit& unit);
    void showProgress();
    int writeFindings();
    int writeTable();
};

}  // namespace sweeping
