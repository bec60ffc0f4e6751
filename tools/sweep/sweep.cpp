// The sweep's run: the level, the ranges and the goals read, the outputs checked, the work
// run on the threads, then the findings, the table and the picture written.
#include "sweep/sweep.h"

#include "check/finding_files.h"
#include "common/buffered_output.h"
#include "common/cores.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "common/level_frames.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/stop_signal.h"
#include "core.h"
#include "solve/solve_goals.h"
#include "solve/solve_options.h"
#include "sweep/sweep_cells.h"
#include "sweep/sweep_picture.h"
#include "sweep/sweep_share.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace sweeping {

namespace {

constexpr double kSecondsShownUpTo = 90;  // then the time left in minutes

// Rounds to the nearest whole second or minute by adding a half before the cast cuts the fraction
// off: 90 gives "about 90 s left", while 91 is past the limit and gives 91 / 60 + 0.5 = 2.02, so
// "about 2 min left".
std::string timeLeft(double seconds) {
    const long shown = seconds <= kSecondsShownUpTo ? static_cast<long>(seconds + 0.5)
                                                    : static_cast<long>(seconds / 60 + 0.5);
    return "about " + std::to_string(shown) + (seconds <= kSecondsShownUpTo ? " s" : " min") +
           " left";
}

}  // namespace

// The sweep the command line asks for: its inputs read into the cells, the cells run, then
// the findings, the table and the picture written.
class Sweep {
  public:
    Sweep(const SweepOptions& options, SweepShare* share) : options(options), share(share) {}

    int run();

  private:
    const SweepOptions& options;
    SweepShare* share;                 // null: the sweep is this process's alone
    std::atomic<bool> stopped{false};  // with `share`: this process or another was stopped
    Core core;
    std::optional<Level> fileLevel;
    std::optional<CheckLevel> checkedLevel;
    // Holds pointers into core, fileLevel, checkedLevel and stopped, so those members must keep
    // their place and contents while the cells run.
    SweepCells cells;
    SweepRows rows;
    // Another name for the table inside rows, so it shows the new cells as soon as runCells
    // assigns rows.
    SweepTable& table = rows.table;

    int sweep();
    int agreed(int status);
    int writeOutputs();
    int readInputs();
    int readGoals();
    void runCells();
    void showProgress(const SweepProgress& progress) const;
    int writeFindings();
    int writeTable();
};

int Sweep::run() {
    return runHeadless(core, [this] { return sweep(); });
}

int Sweep::sweep() {
    // Called with a failed status too: the other processes take part in agreed and would wait for
    // one that returned early.
    int status = agreed(readInputs());
    if (status != 0) {
        return status;
    }
    runCells();
    // With a share, cellsEnd has made this flag the same everywhere, so the processes leave here
    // together and none is left waiting in the next agreed.
    if (rows.stopped) {
        return fail(kExitInterrupted, "interrupted; nothing written");
    }
    // Each process writes the findings of its own rows; the first, the rest.
    status = agreed(writeFindings());
    // Comes after writeFindings, which puts into the cells the script paths that gather sends
    // along.
    if (status == 0 && share != nullptr) {
        share->gather(table);
    }
    if (status == 0 && (share == nullptr || share->process() == 0)) {
        status = writeOutputs();
    }
    // Only the first process has judged the whole table, so the others take its status as theirs.
    return share != nullptr ? share->fromFirst(status) : status;
}

// Over several processes, the worst of their statuses: one that failed alone ends them all.
int Sweep::agreed(int status) {
    return share != nullptr ? share->agreed(status) : status;
}

int Sweep::writeOutputs() {
    int status = writeTable();
    if (status == 0 && !options.png.empty()) {
        std::string error;
        if (!writeSweepPicture(options.png, table, error)) {
            status = fail(kExitFailure, error);
        }
    }
    if (status != 0) {
        return status;
    }
    // Both are looked for in the whole table before either decides, since giving up outranks a
    // failed property: a table with one of each ends with kExitGaveUp.
    bool gaveUp = false;
    bool failed = false;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        for (const GoalCell& cell : table.goalCells[row]) {
            gaveUp = gaveUp || cell.kind == GoalCell::Kind::kGaveUp;
        }
        for (const PropertyCell& cell : table.propertyCells[row]) {
            failed = failed || cell.failed;
        }
    }
    return gaveUp ? kExitGaveUp : failed ? kExitNo : kExitDone;
}

int Sweep::readInputs() {
    Failure failure;
    if (!readLevelOption(options.level, fileLevel, failure)) {
        return fail(failure.status == kExitInterrupted ? kExitInterrupted : kExitBadInput,
                    failure.message);
    }
    cells.level = fileLevel ? &*fileLevel : &core.levelOne();
    cells.motion = sheetlessPlayer(core).motion;
    cells.sets = options.sets;
    // The number of rows so far, the product of the value counts: 3 values and then 4 make 12, and
    // no --vary leaves a single row. It is checked after each factor, so it is within kMostValues
    // before the next multiplication and can't grow unchecked over a long list.
    std::size_t values = 1;
    for (const std::string& text : options.vary) {
        VariedParam varied;
        std::string error;
        if (!parseVary(text, varied, error)) {
            return fail(kExitBadInput, error);
        }
        for (const VariedParam& before : cells.varied) {
            if (before.param == varied.param) {
                return fail(kExitBadInput, std::string(varied.param->name) + " is varied twice");
            }
        }
        // A row's values are applied after the --set lines and would override this one at every
        // row, so the pair is refused.
        for (const KeyRun& set : options.sets) {
            if (set.param() == varied.param) {
                return fail(kExitBadInput,
                            std::string(varied.param->name) + " is both varied and --set");
            }
        }
        values *= varied.texts.size();
        if (values > kMostValues) {
            return fail(kExitBadInput, "the grid has more than " + std::to_string(kMostValues) +
                                           " pairs of values");
        }
        cells.varied.push_back(std::move(varied));
    }
    const int status = readGoals();
    if (status != 0) {
        return status;
    }
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> outputs;
    if (!options.level.empty()) {
        addInput(inputs, "--level", options.level);
    }
    const std::pair<const char*, const std::string&> written[] = {
        {"--out", options.out}, {"--png", options.png}, {"--findings", options.findings}};
    for (const auto& [option, path] : written) {
        if (!path.empty() && !addOutput(outputs, option, path, failure)) {
            return fail(failure);
        }
    }
    if (!refuseClashes(inputs, outputs, failure)) {
        return fail(failure);
    }
    // A long sweep never ends unable to write what it found.
    for (const std::string* path : {&options.out, &options.png}) {
        std::string error;
        if (!path->empty() && !probeOutput(*path, error)) {
            return fail(kExitFailure, error);
        }
    }
    return 0;
}

int Sweep::readGoals() {
    const std::vector<SDL_Rect> boxes = objectBoxes(*cells.level);
    std::vector<std::string> texts = options.goals;
    // Counts just the goals given by hand, as the objects' goals are appended after them: with 2
    // given, the joint search takes the goals from index 2 on. Without --each it equals the number
    // of goals and the joint part is empty.
    cells.eachFrom = texts.size();
    if (options.each) {
        const std::vector<std::string> each = eachObjectGoals(boxes.size());
        texts.insert(texts.end(), each.begin(), each.end());
    }
    std::string error;
    if (!readSolverGoals(texts, boxes, cells.goals, error)) {
        return fail(kExitBadInput, error);
    }
    cells.goalTexts = std::move(texts);
    if (options.check) {
        checkedLevel.emplace(fileLevel ? checkLevel(levelName(options.level), *fileLevel)
                                       : levelOneForCheck());
        cells.checked = &*checkedLevel;
    }
    return 0;
}

void Sweep::runCells() {
    cells.maxFrames =
        options.maxFrames != 0 ? static_cast<int>(options.maxFrames) : kDefaultMaxFrames;
    cells.maxBytes = defaultMaxMemory();
    if (!options.maxMemory.empty()) {
        parseByteSize(options.maxMemory, cells.maxBytes);
    }
    cells.threads = threadsToUse(options.threads);
    cells.stop = &stopSignalFlag();
    // The progress callback below is what sets stopped, on this process's signal or another's
    // message; the signal flag alone would miss the others.
    if (share != nullptr) {
        cells.share = static_cast<std::size_t>(share->process());
        cells.shares = static_cast<std::size_t>(share->processes());
        // A stop here or at another process stops this one's cells within a second.
        cells.stop = &stopped;
    }
    // The processes must agree on this value: cellsEnd has the first wait for a last message from
    // each other process, which they send only when it is true there too.
    bool terminal = isatty(STDERR_FILENO) == 1 || (share != nullptr && share->onTerminal());
    if (share != nullptr) {
        // Every process tells the first its progress, which it shows for them all.
        terminal = share->fromFirst(terminal ? 1 : 0) != 0;
    }
    // Rows of the whole grid, not of this process's share: summed scales the first process's units
    // up to it.
    std::size_t rowCount = 1;
    for (const VariedParam& varied : cells.varied) {
        rowCount *= varied.texts.size();
    }
    if (share != nullptr) {
        // Stops are exchanged at each call even with no terminal, since this is where another
        // process's stop is heard while the cells run.
        cells.progress = [this, rowCount, terminal](const SweepProgress& progress) {
            if (share->heardStop(stopRequested())) {
                stopped = true;
            }
            if (terminal) {
                showProgress(share->summed(progress, rowCount));
            }
        };
    } else if (terminal) {
        cells.progress = [this](const SweepProgress& progress) { showProgress(progress); };
    }
    rows = runSweepCells(cells);
    if (share != nullptr) {
        // Called however the cells ended, as the other processes wait in it. stopRequested is
        // asked once more for a signal that came after the last progress call.
        rows.stopped = share->cellsEnd(rows.stopped || stopRequested(), terminal);
    }
    if (terminal) {
        std::fputs("\r\x1b[K", stderr);
    }
}

void Sweep::showProgress(const SweepProgress& progress) const {
    std::string line = std::string(programName()) + ": " + std::to_string(progress.done) + " of " +
                       std::to_string(progress.units) + " done, now " + progress.row + " (" +
                       progress.what + ")";
    // The mean time of a finished unit times the units left: 10 of 40 done in 30 s is 3 s each, so
    // "about 90 s left". With none done there is no mean, and the division would be by zero.
    if (progress.done > 0) {
        line += ", " + timeLeft(progress.seconds / static_cast<double>(progress.done) *
                                static_cast<double>(progress.units - progress.done));
    }
    // Returns to the line's start and clears what is left of a longer earlier line, so that the
    // progress stays on one line.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
}

int Sweep::writeFindings() {
    if (options.findings.empty()) {
        return 0;
    }
    std::string error;
    bool made = false;
    if (!makeFindingsFolder(options.findings, made, error)) {
        return fail(kExitFailure, error);
    }
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::vector<PropertyCell>& cells = table.propertyCells[row];
        // Also skips the rows run by other processes, whose cells here aren't marked failed, and a
        // row without property cells, for which none_of is true.
        if (std::none_of(cells.begin(), cells.end(),
                         [](const PropertyCell& c) { return c.failed; })) {
            continue;
        }
        const std::string dir = options.findings + "/" + table.rowName(row);
        const FindingSource source{checkedLevel->name, options.level, rows.rowSets[row],
                                   CheckPlan{}.seed};
        // The :: is needed, as the member of the same name hides the function that writes the
        // files.
        if (!makeFindingsFolder(dir, made, error) ||
            !::writeFindings(dir, rows.checkResults[row], kAllProperties, *checkedLevel, source,
                             error)) {
            return fail(kExitFailure, error);
        }
        for (std::size_t p = 0; p < cells.size(); ++p) {
            if (cells[p].failed) {
                table.propertyCells[row][p].finding =
                    findingPath(dir, table.properties[p], 1, ".script");
            }
        }
    }
    return 0;
}

int Sweep::writeTable() {
    const std::string text = tableText(table);
    if (options.out.empty()) {
        // The flush is part of the test: fwrite may only fill the buffer, and a full disk then
        // shows when it is emptied.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            return fail(kExitFailure,
                        std::string("cannot write standard output: ") + std::strerror(errno));
        }
        return 0;
    }
    std::string error;
    if (!writeOutputFile(
            options.out, [&](BufferedOutput& out) { return out.write(text.data(), text.size()); },
            error)) {
        return fail(kExitFailure, error);
    }
    return 0;
}

}  // namespace sweeping

int runSweep(const SweepOptions& options, SweepShare* share) {
    sweeping::Sweep sweep(options, share);
    return sweep.run();
}
