// The sweep's work: a unit for each goal's search and each check at each row's values, run a
// few at once on the threads, each search with its share of the threads and of --max-memory.
#include "common/cores.h"
#include "common/failure.h"
#include "common/level_frames.h"
#include "common/stop_signal.h"
#include "common/thread_failure.h"
#include "solve/solve_goals.h"
#include "solve/solve_options.h"
#include "sweep/sweep_detail.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace sweeping {

namespace {

constexpr auto kProgressInterval = std::chrono::seconds(1);
constexpr auto kWatchInterval = std::chrono::milliseconds(50);  // between looks at the units
constexpr double kSecondsShownUpTo = 90;                        // then the time left in minutes

std::string timeLeft(double seconds) {
    const long shown = seconds <= kSecondsShownUpTo ? static_cast<long>(seconds + 0.5)
                                                    : static_cast<long>(seconds / 60 + 0.5);
    return "about " + std::to_string(shown) + (seconds <= kSecondsShownUpTo ? " s" : " min") +
           " left";
}

}  // namespace

void Sweep::planUnits() {
    std::vector<std::size_t> at(table.varied.size(), 0);
    const std::size_t goalUnits = eachFrom;
    while (true) {
        const std::size_t row = table.rows.size();
        table.rows.push_back(at);
        std::vector<KeyRun> sets = options.sets;
        for (std::size_t p = 0; p < at.size(); ++p) {
            sets.push_back(table.varied[p].sets[at[p]]);
        }
        Player prototype = sheetlessPlayer(core);
        for (const KeyRun& set : sets) {
            applySet(set, prototype.motion);
        }
        rowSets.push_back(std::move(sets));
        prototypes.push_back(std::move(prototype));
        table.goalCells.emplace_back(goals.size());
        table.propertyCells.emplace_back(table.properties.size());
        for (std::size_t goal = 0; goal < goalUnits; ++goal) {
            units.push_back({Unit::Kind::kGoal, row, goal});
        }
        if (options.each) {
            units.push_back({Unit::Kind::kEach, row, 0});
        }
        if (options.check) {
            units.push_back({Unit::Kind::kCheck, row, 0});
        }
        // The last parameter varies fastest, as the rows of a grid are read.
        std::size_t p = at.size();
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
    checkResults.resize(options.check ? table.rows.size() : 0);
    const int threads = threadsToUse(options.threads);
    atOnce =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), units.size()));
    searchThreads = std::max(1, threads / atOnce);
    std::uint64_t memory = defaultMaxMemory();
    if (!options.maxMemory.empty()) {
        parseByteSize(options.maxMemory, memory);
    }
    searchBytes = memory / static_cast<std::uint64_t>(atOnce);
}

void Sweep::runUnits() {
    started = std::chrono::steady_clock::now();
    ThreadFailure failure;
    std::vector<std::thread> threads;
    for (int i = 0; i < atOnce; ++i) {
        threads.emplace_back([&] {
            failure.run([&] {
                while (!stopRequested() && !failure.failed()) {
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
    const bool terminal = isatty(STDERR_FILENO) == 1;
    auto nextLine = started + kProgressInterval;
    while (done < units.size() && !failure.failed() && !stopRequested()) {
        std::this_thread::sleep_for(kWatchInterval);
        if (terminal && std::chrono::steady_clock::now() >= nextLine) {
            nextLine += kProgressInterval;
            showProgress();
        }
    }
    // The checks hear a stop through their own flag; the searches read the signals' flag.
    for (auto& progress : checks) {
        progress->stop = stopRequested() || failure.failed();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (terminal) {
        std::fputs("\r\x1b[K", stderr);
    }
    failure.rethrow();
}

void Sweep::showProgress() {
    const std::size_t finished = done;
    const Unit& unit = units[std::min<std::size_t>(latest, units.size() - 1)];
    const std::string what = unit.kind == Unit::Kind::kGoal   ? table.goals[unit.goal]
                             : unit.kind == Unit::Kind::kEach ? std::string("each object")
                                                              : std::string("check");
    std::string line = std::string(programName()) + ": " + std::to_string(finished) + " of " +
                       std::to_string(units.size()) + " done, now " + table.rowName(unit.row) +
                       " (" + what + ")";
    if (finished > 0) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        line += ", " + timeLeft(elapsed / static_cast<double>(finished) *
                                static_cast<double>(units.size() - finished));
    }
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
}

void Sweep::runUnit(const Unit& unit) {
    if (unit.kind == Unit::Kind::kCheck) {
        checkUnit(unit);
    } else {
        searchUnit(unit);
    }
}

void Sweep::searchUnit(const Unit& unit) {
    const Player& prototype = prototypes[unit.row];
    const std::size_t first = unit.kind == Unit::Kind::kGoal ? unit.goal : eachFrom;
    const std::size_t count = unit.kind == Unit::Kind::kGoal ? 1 : goals.size() - eachFrom;
    SearchSetup setup;
    setup.core = &core;
    setup.level = level;
    setup.prototype = &prototype;
    setup.start = snapshot(prototype, level->spawn());
    setup.goals.assign(goals.begin() + static_cast<std::ptrdiff_t>(first),
                       goals.begin() + static_cast<std::ptrdiff_t>(first + count));
    setup.maxFrames =
        options.maxFrames != 0 ? static_cast<int>(options.maxFrames) : kDefaultMaxFrames;
    setup.maxBytes = searchBytes;
    setup.threads = searchThreads;
    setup.stop = &stopSignalFlag();
    const GoalsSolved solved = solveGoals(setup, SolveHooks{});
    const SearchResult& result = solved.result;
    for (std::size_t i = 0; i < count; ++i) {
        GoalCell& cell = table.goalCells[unit.row][first + i];
        cell.proven = result.proven;
        if (result.answers[i].found) {
            cell.kind = GoalCell::Kind::kOptimal;
            cell.frames = static_cast<int>(result.answers[i].keys.size());
        } else if (result.end == SearchEnd::kBound) {
            cell.kind = GoalCell::Kind::kNoneWithin;
        } else if (result.end == SearchEnd::kExhausted) {
            cell.kind = GoalCell::Kind::kNoneEver;
        } else {
            cell.kind = GoalCell::Kind::kGaveUp;
            cell.frames = solved.quick[i].found ? static_cast<int>(solved.quick[i].keys.size()) : 0;
        }
    }
}

void Sweep::checkUnit(const Unit& unit) {
    CheckPlan plan;
    plan.threads = searchThreads;
    const CheckSetup setup(*checkedLevel, prototypes[unit.row].motion, kAllProperties);
    checkResults[unit.row] = runCheck(setup, plan, checks[unit.row].get());
    for (std::size_t p = 0; p < table.properties.size(); ++p) {
        table.propertyCells[unit.row][p].failed =
            checkResults[unit.row].property[static_cast<int>(table.properties[p])].failed();
    }
}

}  // namespace sweeping
