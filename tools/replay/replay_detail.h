// One replay, shared by its files: the run prepared (replay_setup.cpp) and the frames played
// and recorded (replay_play.cpp). Not part of replay-lib's interface.
#pragma once

#include "common/buffered_output.h"
#include "common/cores.h"
#include "common/csv.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/frame_writer.h"
#include "common/frames_folder.h"
#include "common/goal.h"
#include "common/level_frames.h"
#include "common/message.h"
#include "common/output_file.h"
#include "common/row_writer.h"
#include "common/script_file.h"
#include "common/script_player.h"
#include "common/sprite_sheet.h"
#include "common/stop_signal.h"
#include "constants.h"
#include "core.h"
#include "level.h"
#include "player.h"
#include "replay/path_picture.h"
#include "replay/replay_options.h"
#include "replay/trace_compare.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace replaying {

// The threads beside the one that plays the frames: --threads less that one, or one for each
// other core.
int helperThreads(const ReplayOptions& options);
// Those that format the CSV's rows: none when the frames are drawn, since each row is then
// written as its frame ends, and the helpers encode the frames instead.
int formattingThreads(const ReplayOptions& options);

// One replay: the core, the player and every output, made and released together.
class Replay {
  public:
    Replay(const ReplayOptions& options, const Level* given, const std::vector<KeyRun>& runs,
           const std::vector<KeyRun>& ghost, const std::vector<CheckLine>& checks,
           const std::vector<CheckLine>& ghostChecks)
        : options(options),
          given(given),
          runs(runs),
          ghost(ghost),
          checks(checks),
          ghostChecks(ghostChecks),
          lastFrame(totalFrames(runs)),
          csv(STDOUT_FILENO),
          rows(csv, formattingThreads(options)) {}

    int run();

  private:
    const ReplayOptions& options;
    const Level* given;  // null: level one
    const std::vector<KeyRun>& runs;
    const std::vector<KeyRun>& ghost;
    std::vector<CheckLine> checks;  // bound to the level before the first frame
    std::vector<CheckLine> ghostChecks;
    const std::int64_t lastFrame;
    Core core;
    std::optional<Player> player;
    BufferedOutput csv;
    RowWriter rows;  // the CSV's rows, after the header
    TraceComparison trace;
    PathPicture picture;
    OutputFile pngFile;
    FramesFolder folder;
    std::optional<FrameWriter> frameWriter;  // --frames' pictures

    std::string scriptName(bool ofGhost) const;
    int bindCheckLines();
    int checkFailed(const ScriptPlayer& script, bool ofGhost);
    int prepare();

    const Level& level() { return given != nullptr ? *given : core.levelOne(); }

    int pathSpan(int& left, int& width);
    int drawGhost();
    int csvFailure();
    int play();
    int interrupted(std::int64_t frame);
    int record(const LevelFrames& frames, bool quit);
    int traceFailure(TraceComparison::Outcome outcome);
    int report(int verdict);
    bool saveFrame(std::int64_t frame);
    int finish();
};

}  // namespace replaying
