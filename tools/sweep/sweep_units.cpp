// The sweep's cells: a unit for each goal's search and each check at each row's values, run a
// few at once on the threads, each search with its share of the threads and of the memory.
#include "common/cores.h"
#include "common/level_frames.h"
#include "common/thread_failure.h"
#include "solve/solve_goals.h"
#include "solve/solve_options.h"
#include "sweep/sweep_detail.h"

#include <algorithm>
#include <thread>

namespace sweeping {

namespace {

constexpr auto kProgressInterval = std::chrono::seconds(1);
// Between looks at the units and the stop: the checks hear a stop only from here.
constexpr auto kWatchInterval = std::chrono::milliseconds(10);

}  // namespace

// Planning comes first because the threads index the units, prototypes and cells it lays out, and
// none of these lists may grow once they run. The rows are moved out at the end, so a CellsRun is
// good for one run.
SweepRows CellsRun::run() {
    planUnits();
    runUnits();
    rows.stopped = stopping();
    return std::move(rows);
}

// Lays out every row of the grid, including those of other shares, so that a row has the same
// number in each process; just the units are limited to this share.
void CellsRun::planUnits() {
    SweepTable& table = rows.table;
    table.varied = cells.varied;
    table.goals = cells.goalTexts;
    if (cells.checked != nullptr) {
        for (int p = 0; p < kPropertyCount; ++p) {
            table.properties.push_back(static_cast<Property>(p));
        }
    }
    // The place of the current value in each varied parameter. With nothing varied it is empty,
    // and the loop makes a single row and ends.
    std::vector<std::size_t> at(table.varied.size(), 0);
    while (true) {
        const std::size_t row = table.rows.size();
        table.rows.push_back(at);
        std::vector<KeyRun> sets = cells.sets;
        // The row's own values go after the sets common to all rows, and are applied in that
        // order.
        for (std::size_t p = 0; p < at.size(); ++p) {
            sets.push_back(table.varied[p].sets[at[p]]);
        }
        Player prototype = sheetlessPlayer(core);
        prototype.motion = cells.motion;
        for (const KeyRun& set : sets) {
            applySet(set, prototype.motion);
        }
        rows.rowSets.push_back(std::move(sets));
        prototypes.push_back(std::move(prototype));
        table.goalCells.emplace_back(cells.goals.size());
        table.propertyCells.emplace_back(table.properties.size());
        // Rows are dealt out in turn: with 3 shares, share 1 runs rows 1, 4, 7 and so on.
        const bool runHere = row % cells.shares == cells.share;
        // Goals before eachFrom get a search of their own; those from eachFrom on are answered
        // together by one search.
        for (std::size_t goal = 0; runHere && goal < cells.eachFrom; ++goal) {
            units.push_back({Unit::Kind::kGoal, row, goal});
        }
        if (runHere && cells.eachFrom < cells.goals.size()) {
            units.push_back({Unit::Kind::kEach, row, 0});
        }
        if (runHere && cells.checked != nullptr) {
            units.push_back({Unit::Kind::kCheck, row, 0});
        }
        // The last parameter varies fastest, as the rows of a grid are read.
        std::size_t p = at.size();
        // Counts like an odometer: with 2 and 3 values, {0, 2} wraps its last place to 0 and
        // carries to {1, 0}. When the first place wraps too, p reaches 0 and the grid is complete.
        while (p > 0 && ++at[p - 1] == table.varied[p - 1].texts.size()) {
            at[--p] = 0;
        }
        if (p == 0) {
            break;
        }
    }
    checks.resize(table.rows.size());
    for (auto& progress : checks) {
        progress = std::make_unique<CheckProgress>();
    }
    rows.checkResults.resize(cells.checked != nullptr ? table.rows.size() : 0);
    const int threads = std::max(1, cells.threads);
    // A process of an MPI run may have no rows when there are more processes than rows.
    atOnce = static_cast<int>(
        std::clamp<std::size_t>(units.size(), 1, static_cast<std::size_t>(threads)));
    // With 8 threads and 3 units, 3 run at once with 2 threads each and a third of the memory
    // each; the 2 threads left over stay unused.
    searchThreads = std::max(1, threads / atOnce);
    searchBytes = cells.maxBytes / static_cast<std::uint64_t>(atOnce);
}

void CellsRun::runUnits() {
    started = std::chrono::steady_clock::now();
    ThreadFailure failure;
    std::vector<std::thread> threads;
    for (int i = 0; i < atOnce; ++i) {
        threads.emplace_back([&] {
            failure.run([&] {
                while (!stopping() && !failure.failed()) {
                    // A worker takes the next unit not yet claimed, so a long unit holds up no
                    // other worker; a number past the end means nothing is left to claim.
                    const std::size_t unit = next++;
                    if (unit >= units.size()) {
                        return;
                    }
                    latest = unit;
                    runUnit(units[unit]);
                    ++done;
                }
            });
        });
    }
    auto nextLine = started + kProgressInterval;
    // A stop or a failure must end this wait too, since units left unrun would keep done below the
    // total for good.
    while (done < units.size() && !failure.failed() && !stopping()) {
        std::this_thread::sleep_for(kWatchInterval);
        if (cells.progress && std::chrono::steady_clock::now() >= nextLine) {
            // Steps from the planned time rather than from now, so late wake-ups don't add up.
            nextLine += kProgressInterval;
            cells.progress(progress());
        }
    }
    // The checks hear a stop through their own flag; the searches read `stop` itself.
    for (auto& check : checks) {
        // This has to come before the joins: a check that hasn't heard the stop would keep its
        // thread, and the join, until it finished.
        check->stop = stopping() || failure.failed();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Thrown again after the joins, because destroying a thread that is still joinable ends the
    // program.
    failure.rethrow();
}

// Called while the workers run. It reads the table's parameters, goals and rows, which stay as
// planned, and not the cells being filled. The unit named is the one started last, which may
// finish before older ones.
SweepProgress CellsRun::progress() const {
    SweepProgress now;
    now.done = done;
    now.units = units.size();
    // Needs at least one unit, or the size less one would wrap around; runUnits skips its wait
    // loop when there are none.
    const Unit& unit = units[std::min<std::size_t>(latest, units.size() - 1)];
    now.row = rows.table.rowName(unit.row);
    now.what = unit.kind == Unit::Kind::kGoal   ? rows.table.goals[unit.goal]
               : unit.kind == Unit::Kind::kEach ? std::string("each object")
                                                : std::string("check");
    now.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return now;
}

void CellsRun::runUnit(const Unit& unit) {
    if (unit.kind == Unit::Kind::kCheck) {
        checkUnit(unit);
    } else {
        searchUnit(unit);
    }
}

// Runs one search and spreads its answers over the row's cells. Units write to separate cells, so
// they need no lock between them.
void CellsRun::searchUnit(const Unit& unit) {
    const Player& prototype = prototypes[unit.row];
    // With 5 goals and eachFrom 2, a unit for goal 1 covers cell 1 alone, while the joint unit
    // starts at 2 and covers the 3 cells 2 to 4.
    const std::size_t first = unit.kind == Unit::Kind::kGoal ? unit.goal : cells.eachFrom;
    const std::size_t count =
        unit.kind == Unit::Kind::kGoal ? 1 : cells.goals.size() - cells.eachFrom;
    SearchSetup setup;
    setup.core = &core;
    setup.level = cells.level;
    setup.prototype = &prototype;
    setup.start = snapshot(prototype, cells.level->spawn());
    setup.goals.assign(cells.goals.begin() + static_cast<std::ptrdiff_t>(first),
                       cells.goals.begin() + static_cast<std::ptrdiff_t>(first + count));
    setup.maxFrames = cells.maxFrames;
    setup.maxBytes = searchBytes;
    setup.threads = searchThreads;
    setup.stop = cells.stop;
    const GoalsSolved solved = solveGoals(setup, SolveHooks{});
    const SearchResult& result = solved.result;
    for (std::size_t i = 0; i < count; ++i) {
        GoalCell& cell = rows.table.goalCells[unit.row][first + i];
        cell.proven = result.proven;
        // Looked at before how the search ended, since that end is shared by all its goals: a
        // joint search may answer some and then give up on the rest.
        if (result.answers[i].found) {
            cell.kind = GoalCell::Kind::kOptimal;
            // The keys hold one entry per frame, so their number is the script's length.
            cell.frames = static_cast<int>(result.answers[i].keys.size());
        } else if (result.end == SearchEnd::kBound) {
            cell.kind = GoalCell::Kind::kNoneWithin;
        } else if (result.end == SearchEnd::kExhausted) {
            cell.kind = GoalCell::Kind::kNoneEver;
        } else {
            cell.kind = GoalCell::Kind::kGaveUp;
            // Like the answers, quick is indexed from the search's own first goal, not from the
            // row's.
            cell.frames = solved.quick[i].found ? static_cast<int>(solved.quick[i].keys.size()) : 0;
        }
    }
}

// Needs cells.checked, which holds because planUnits makes check units only when it is set. The
// row's CheckProgress goes along so that runUnits can pass a stop on to the check.
void CellsRun::checkUnit(const Unit& unit) {
    CheckPlan plan;
    plan.threads = searchThreads;
    const CheckSetup setup(*cells.checked, prototypes[unit.row].motion, kAllProperties);
    rows.checkResults[unit.row] = runCheck(setup, plan, checks[unit.row].get());
    for (std::size_t p = 0; p < rows.table.properties.size(); ++p) {
        // Just the verdict is set here; the finding stays empty, which the table shows as a plain
        // "failed".
        rows.table.propertyCells[unit.row][p].failed =
            rows.checkResults[unit.row]
                .property[static_cast<int>(rows.table.properties[p])]
                .failed();
    }
}

}  // namespace sweeping

SweepRows runSweepCells(const SweepCells& cells) {
    return sweeping::CellsRun(cells).run();
}
