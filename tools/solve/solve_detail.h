// The solver tool's run, shared by its files: the run (solve_run.cpp) and the report
// (solve_report.cpp). Not part of solve-lib's interface.
#pragma once

#include "common/csv.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/goal.h"
#include "common/level_file.h"
#include "common/level_frames.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/script.h"
#include "common/script_file.h"
#include "common/script_player.h"
#include "common/stop_signal.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "replay/path_picture.h"
#include "solve/beam.h"
#include "solve/position_bound.h"
#include "solve/search.h"
#include "solve/solve_options.h"

#include <SDL.h>

#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class MpiRun;

namespace solving {

// 41234567 as "41,234,567".
std::string grouped(std::uint64_t value);
std::string seconds(double value);
std::string gibibytes(std::uint64_t bytes);
std::string framesText(int frames);
// The keys of each frame as run-length lines.
std::string runLines(const std::vector<unsigned>& keys);

class Solve {
  public:
    Solve(const SolveOptions& options, const MpiRun* mpi) : options(options), mpi(mpi) {}

    int run();

  private:
    const SolveOptions& options;
    const MpiRun* mpi;  // the run of processes this one is in, if any
    Core core;
    std::optional<Level> fileLevel;
    std::vector<Goal> goals;
    std::vector<KeyRun> fromRuns;
    std::vector<std::string> fromMarks;
    std::vector<CheckLine> fromChecks;
    std::optional<Player> prototype;
    ExactState start{};
    std::int64_t startFrame = 0;
    std::optional<FrameRow> startRow;
    bool showsProgress = false;
    std::uint64_t maxBytes = 0;
    int threads = 1;
    // Per goal, the shortest script the quick search found, not proven the fewest.
    std::vector<GoalAnswer> quick;

    int solve();
    int readInputs();  // the level, the goals, the start and the output checked
    // Whether this process says and writes what the search finds: the first of a run.
    bool speaks() const;
    int processes() const;
    int readGoals(const Level& level);
    int readStart(const Level& level);
    std::string lineText(const KeyRun& run) const;
    int checkOutput();
    void progress(const SearchProgress& at);
    void quickProgress(const BeamProgress& at);
    void sayPositionBound(const PositionBound& position, int frames);
    void foundQuick(std::size_t goal, const GoalAnswer& answer);
    // The goal's proven answer, else the quick search's.
    const GoalAnswer& best(const SearchResult& result, std::size_t goal) const;
    SearchResult searchFrom(const Level& level);
    std::string effort(const SearchResult& result) const;
    int limitReached(const SearchResult& result, const std::string& what);
    int reportGoal(const SearchResult& result);
    int reportEach(const Level& level, const SearchResult& result);
    int drawEach(const Level& level, const SearchResult& result);
    static bool writeAll(const std::string& text);
    // `shortest` 0: the script's frames are proven the fewest; 1: nothing is proven; else no
    // script shorter than `shortest` frames exists.
    int writeScript(const std::vector<unsigned>& keys, int frames, int shortest = 0);
};

}  // namespace solving
