#include "lab/solve_task.h"

#include "camera.h"
#include "common/level_frames.h"
#include "core.h"
#include "player.h"
#include "solve/solve_options.h"

#include <utility>

ExactState searchStart(const FrameState& state, const Level& level, const MotionParams& motion) {
    Core core;
    Player player = sheetlessPlayer(core);
    player.motion = motion;
    Camera camera(level.width(), core.screenWidth);
    restoreState(state, player, camera);
    return snapshot(player, level.spawn());
}

SearchResult runSolveTask(const SolveTask& task, int threads,
                          std::function<void(const SearchProgress&)> progress,
                          const std::atomic<bool>* stop) {
    Core core;  // the search plays on copies of it, which draw nothing
    Player prototype = sheetlessPlayer(core);
    prototype.motion = task.motion;
    SearchSetup setup;
    setup.core = &core;
    setup.level = &task.level;
    setup.prototype = &prototype;
    setup.start = task.start;
    setup.startFrame = task.from;
    setup.goals = {task.goal};
    setup.maxFrames = task.maxFrames;
    setup.maxBytes = defaultMaxMemory();
    setup.threads = threads;
    setup.progress = std::move(progress);
    setup.stop = stop;
    return search(setup);
}
