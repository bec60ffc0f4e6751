#pragma once

#include "check/check_run.h"
#include "check/world.h"
#include "common/goal.h"
#include "common/script.h"
#include "level.h"
#include "motion.h"
#include "sweep/sweep_range.h"
#include "sweep/sweep_table.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How far a sweep's cells have come: the units done of all, and the one started last.
struct SweepProgress {
    std::size_t done = 0;
    std::size_t units = 0;
    std::string row;     // the latest unit's values, as SweepTable::rowName names them
    std::string what;    // its goal, "each object" or "check"
    double seconds = 0;  // since the cells began
};

// What a sweep works out: every row of the varied values, each goal's search and the check
// there. platform-sweep makes it from its command line, the lab from its panel.
struct SweepCells {
    const Level* level = nullptr;
    MotionParams motion;       // every row's parameters before its set lines
    std::vector<KeyRun> sets;  // applied over `motion` at every row, before the row's values
    std::vector<VariedParam> varied;
    std::vector<std::string> goalTexts;  // a column each, as the table names them
    std::vector<Goal> goals;             // read from goalTexts
    std::size_t eachFrom = 0;  // goals from here on are searched jointly, as --each's objects
    const CheckLevel* checked = nullptr;  // non-null: the check's properties at each row
    int maxFrames = 0;
    std::uint64_t maxBytes = 0;  // states' memory in all, shared by the searches at once
    int threads = 1;
    const std::atomic<bool>* stop = nullptr;  // set to end the cells early
    // Spread over the processes of an MPI run, this one runs the rows r with r % shares ==
    // share; the other rows' cells stay not run.
    std::size_t share = 0;
    std::size_t shares = 1;
    // Called on the calling thread about once a second while the cells run.
    std::function<void(const SweepProgress&)> progress;
};

// The cells' answers: the table, and per row its set lines and the check's result.
struct SweepRows {
    SweepTable table;
    std::vector<std::vector<KeyRun>> rowSets;  // `sets`, then the row's values
    std::vector<CheckResult> checkResults;     // per row, with a check
    bool stopped = false;                      // `stop` ended them: the table is not whole
};

// Runs every cell, a few at once on `threads` threads, each search with its share of the
// threads and of the memory; the same rows for any number of threads.
SweepRows runSweepCells(const SweepCells& cells);
