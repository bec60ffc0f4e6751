#include "lab/sweep_tab.h"

#include "common/cores.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/goal.h"
#include "lab/lab.h"
#include "lab/sweeps.h"
#include "solve/solve_goals.h"
#include "solve/solve_options.h"
#include "sweep/sweep_picture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <utility>

// A sweep on its thread, with copies of its own of what it sweeps, so that the lab may edit or
// replace its level meanwhile.
struct SweepTab::Run {
    Level level;
    SweepCells cells;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    mutable std::mutex lock;  // guards `heard`
    std::optional<SweepProgress> heard;
    SweepRows rows;
    std::string failure;  // empty when `rows` hold
    std::thread thread;

    explicit Run(const Level& level) : level(level) {}
    void finish() {
        stop = true;
        thread.join();
    }
};

namespace {

int gravityParam() {
    return static_cast<int>(findMotionParam("gravity") - kMotionParams);
}

std::vector<std::string> goalsOf(const std::string& lines) {
    std::vector<std::string> goals;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos) {
            goals.push_back(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
        }
    }
    return goals;
}

}  // namespace

SweepTab::SweepTab() : param(gravityParam()), range("600..1000:100") {}

SweepTab::~SweepTab() {
    if (going) {
        going->finish();
    }
    for (auto& run : ending) {
        run->finish();
    }
}

bool SweepTab::start(Lab& lab) {
    if (busy()) {
        lab.view.message = "a sweep is going on";
        return false;
    }
    const MotionParam& swept = kMotionParams[param];
    auto run = std::make_unique<Run>(lab.level());
    SweepCells& cells = run->cells;
    VariedParam varied;
    std::string error;
    if (!parseVary(std::string(swept.name) + "=" + range, varied, error, "the range")) {
        lab.view.message = error;
        return false;
    }
    cells.varied.push_back(std::move(varied));
    const std::vector<SDL_Rect> boxes = objectBoxes(run->level);
    cells.goalTexts = goalsOf(goalLines);
    cells.eachFrom = cells.goalTexts.size();
    if (each) {
        const std::vector<std::string> objects = eachObjectGoals(boxes.size());
        cells.goalTexts.insert(cells.goalTexts.end(), objects.begin(), objects.end());
    }
    if (cells.goalTexts.empty()) {
        lab.view.message = "the sweep needs a goal, or each object of a level that has some";
        return false;
    }
    if (!readSolverGoals(cells.goalTexts, boxes, cells.goals, error)) {
        lab.view.message = "the goals: " + error;
        return false;
    }
    if (maxFrames < 1 || maxFrames > kMaxSolveFrames) {
        lab.view.message = "search from 1 to " + std::to_string(kMaxSolveFrames) + " frames";
        return false;
    }
    cells.level = &run->level;
    cells.motion = lab.nextMotion();
    cells.maxFrames = maxFrames;
    cells.maxBytes = defaultMaxMemory();
    // One core is left for the lab's own frames.
    cells.threads = std::max(1, availableCores() - 1);
    Run& started = *run;
    cells.stop = &started.stop;
    cells.progress = [&started](const SweepProgress& progress) {
        const std::lock_guard<std::mutex> hold(started.lock);
        started.heard = progress;
    };
    started.thread = std::thread([&started] {
        try {
            started.rows = runSweepCells(started.cells);
        } catch (const std::bad_alloc&) {
            started.failure = "out of memory sweeping; nothing found";
        } catch (const std::exception& caught) {
            started.failure = std::string("the sweep failed: ") + caught.what();
        }
        started.ended = true;
    });
    going = std::move(run);
    lab.view.message = "sweeping " + std::string(swept.name) + " over " +
                       std::to_string(cells.varied[0].texts.size()) + " values";
    return true;
}

void SweepTab::cancel(Lab& lab) {
    if (!going) {
        return;
    }
    going->stop = true;
    ending.push_back(std::move(going));
    lab.view.message = "the sweep was cancelled";
}

std::string SweepTab::progress() const {
    if (!going) {
        return "";
    }
    const std::lock_guard<std::mutex> hold(going->lock);
    if (!going->heard) {
        return "starting";
    }
    const SweepProgress& heard = *going->heard;
    return std::to_string(heard.done) + " of " + std::to_string(heard.units) + " done, now " +
           heard.row + " (" + heard.what + ")";
}

void SweepTab::reap() {
    ending.erase(std::remove_if(ending.begin(), ending.end(),
                                [](std::unique_ptr<Run>& run) {
                                    if (!run->ended) {
                                        return false;
                                    }
                                    run->thread.join();
                                    return true;
                                }),
                 ending.end());
}

void SweepTab::update(Lab& lab) {
    reap();
    if (!going || !going->ended) {
        return;
    }
    going->thread.join();
    const std::unique_ptr<Run> run = std::move(going);
    if (!run->failure.empty()) {
        lab.view.message = run->failure;
        fail(kExitFailure, lab.view.message);
        return;
    }
    answered = std::move(run->rows);
    std::string error;
    drawn.reset(drawSweepPicture(answered->table, error));
    if (!drawn) {
        lab.view.message = "cannot draw the sweep's picture: " + error;
        fail(kExitFailure, lab.view.message);
        return;
    }
    // Copied as it is: the picture is opaque.
    SDL_SetSurfaceBlendMode(drawn.get(), SDL_BLENDMODE_NONE);
    lab.view.message = "the sweep of " + std::string(answered->table.varied[0].param->name) +
                       " is done: click a value to try it";
}

bool SweepTab::rowAt(int x, int y, std::size_t& row) const {
    if (!answered || x < 0 || y < 0 || x >= kSweepPictureWidth || y >= kSweepPictureHeight) {
        return false;
    }
    const SweepTable& table = answered->table;
    const SweepLayout layout(table);
    if (table.varied.size() == 2) {
        for (std::size_t at = 0; at < table.rows.size(); ++at) {
            const SDL_Rect cell = layout.cell(at);
            const SDL_Point point{x, y};
            if (SDL_PointInRect(&point, &cell)) {
                row = at;
                return true;
            }
        }
        return false;
    }
    int nearest = kSweepPictureWidth;
    for (std::size_t at = 0; at < table.rows.size(); ++at) {
        const int away = std::abs(layout.valueX(static_cast<double>(table.rows[at][0])) - x);
        if (away < nearest) {
            nearest = away;
            row = at;
        }
    }
    return true;
}

void SweepTab::tryRow(Lab& lab, std::size_t row) {
    if (!answered || row >= answered->table.rows.size()) {
        return;
    }
    const SweepTable& table = answered->table;
    MotionParams& motion = lab.nextMotion();
    for (std::size_t p = 0; p < table.varied.size(); ++p) {
        applySet(table.varied[p].sets[table.rows[row][p]], motion);
    }
    lab.view.message =
        table.rowName(row) + (lab.editMode.wholeRecording ? " through the whole recording"
                                                          : " from the next frame played");
}

SweepTab& sweepTab(Lab& lab) {
    if (!lab.sweeps) {
        lab.sweeps = std::make_shared<SweepTab>();
    }
    return *lab.sweeps;
}

void updateSweepTab(Lab& lab) {
    if (lab.sweeps) {
        lab.sweeps->update(lab);
    }
}

bool sweepTabBusy(const Lab& lab) {
    return lab.sweeps && lab.sweeps->busy();
}
