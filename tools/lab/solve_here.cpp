#include "solve_here.h"

#include "camera.h"
#include "cores.h"
#include "exact_state.h"
#include "exit_status.h"
#include "failure.h"
#include "frame_state.h"
#include "goal.h"
#include "lab.h"
#include "level_frames.h"
#include "player.h"
#include "solve_options.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

namespace {

bool sameState(const FrameState& a, const FrameState& b) {
    return a.posX == b.posX && a.posY == b.posY && a.prevX == b.prevX && a.prevY == b.prevY &&
           a.rectX == b.rectX && a.rectY == b.rectY && a.powerTimer == b.powerTimer &&
           a.cameraX == b.cameraX && std::memcmp(&a.velX, &b.velX, sizeof a.velX) == 0 &&
           std::memcmp(&a.velY, &b.velY, sizeof a.velY) == 0 && a.onGround == b.onGround &&
           a.hitCeiling == b.hitCeiling && a.sprinting == b.sprinting &&
           a.sprintJump == b.sprintJump && a.spawnPending == b.spawnPending;
}

std::string framesText(std::size_t frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

}  // namespace

SolveHere::~SolveHere() {
    stop();
}

bool SolveHere::start(Lab& lab) {
    if (busy()) {
        lab.view.message = "a search is going on";
        return false;
    }
    forget();
    const Recording& take = lab.take.recording;
    const std::int64_t at = take.position;
    std::vector<Goal> goals(1);
    std::string error;
    const Level& played = lab.level();
    if (!parseGoal(goalText, objectBoxes(played), goals[0], error)) {
        lab.view.message = "the goal: " + error;
        return false;
    }
    if (goalNamesFrame(goals[0])) {
        lab.view.message = "the goal may not name the frame: the search counts its frames itself";
        return false;
    }
    if (maxFrames < 1 || maxFrames > kMaxSolveFrames) {
        lab.view.message = "search from 1 to " + std::to_string(kMaxSolveFrames) + " frames";
        return false;
    }
    const FrameState& state = take.states[static_cast<std::size_t>(at)];
    if (at > 0 && goalHolds(goals[0], frameRow(at, take.keysOf(at), state))) {
        lab.view.message = "the goal holds at the frame shown: 0 frames";
        return false;
    }
    // The search's own copies, so that the lab may edit or replace its level meanwhile.
    level = std::make_shared<const Level>(played);
    prototype = std::make_unique<Player>(sheetlessPlayer(core));
    motion = lab.nextMotion();
    prototype->motion = motion;
    Camera camera(level->width(), core.screenWidth);
    restoreState(state, *prototype, camera);

    from = at;
    levelAt = lab.editMode.levelChanges();
    setup = SearchSetup{};
    setup.core = &core;
    setup.level = level.get();
    setup.prototype = prototype.get();
    setup.start = snapshot(*prototype, level->spawn());
    setup.startFrame = at;
    setup.goals = std::move(goals);
    setup.maxFrames = maxFrames;
    setup.maxBytes = defaultMaxMemory();
    // One core is left for the lab's own frames.
    setup.threads = std::max(1, availableCores() - 1);
    setup.progress = [this](const SearchProgress& progress) {
        frame = progress.frame;
        states = progress.states;
    };
    setup.stop = &stopped;
    stopped = false;
    ended = false;
    outOfMemory = false;
    frame = 0;
    states = 0;
    lab.view.message = "searching from frame " + std::to_string(at) + " for " + setup.goals[0].text;
    worker = std::thread([this] {
        try {
            result = search(setup);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        ended = true;
    });
    return true;
}

void SolveHere::stop() {
    if (worker.joinable()) {
        stopped = true;
        worker.join();
    }
}

void SolveHere::update(Lab& lab) {
    if (!worker.joinable() || !ended.load()) {
        return;
    }
    worker.join();
    if (stopped.load()) {
        lab.view.message = "the search was stopped";
        return;
    }
    if (outOfMemory) {
        lab.view.message = "out of memory searching; nothing found";
        fail(kExitFailure, lab.view.message);
        return;
    }
    const GoalAnswer& found = result.answers.front();
    if (!found.found) {
        const char* why = result.end == SearchEnd::kExhausted ? " (every reachable state tried)"
                          : result.end == SearchEnd::kMemory  ? " (stopped at the memory bound)"
                                                              : "";
        lab.view.message = "no way to " + setup.goals[0].text + " within " +
                           framesText(static_cast<std::size_t>(result.proven)) + " of frame " +
                           std::to_string(from) + why;
        return;
    }
    if (lab.editMode.levelChanges() != levelAt) {
        lab.view.message = "the level changed during the search: solve again";
        return;
    }
    answer = found.keys;
    answered = true;
    lab.view.message = "the fewest frames from frame " + std::to_string(from) + " to " +
                       setup.goals[0].text + ": " + framesText(answer.size()) +
                       ", shown as the ghost";
    showAnswer(lab);
}

void SolveHere::showAnswer(Lab& lab) {
    // The take up to the frame searched from, then the answer played from there.
    const Recording& take = lab.take.recording;
    Recording shown = withoutStates(take);
    const std::size_t kept = static_cast<std::size_t>(from);
    shown.keys.resize(kept);
    shown.motionOf.resize(kept + 1);
    shown.states.assign(take.states.begin(),
                        take.states.begin() + static_cast<std::ptrdiff_t>(kept) + 1);
    for (const unsigned keys : answer) {
        shown.append(keys, motion);
    }
    lab.frames->playRecorded(shown, shown.total(), shown.total());
    lab.ghost.keepSolution(std::move(shown));
    lab.view.overlays.ghost = true;
}

bool SolveHere::takeAnswer(Lab& lab) {
    if (!answered) {
        return false;
    }
    const Recording& take = lab.take.recording;
    if (lab.editMode.levelChanges() != levelAt || from > take.played() ||
        !sameState(take.states[static_cast<std::size_t>(from)],
                   lab.ghost.solution.states[static_cast<std::size_t>(from)])) {
        lab.view.message = "the level or the take has changed since the search: solve again";
        forget();
        return false;
    }
    lab.takeFrom(
        from, answer, motion,
        "replaced from frame " + std::to_string(from) + " by the answer to " + setup.goals[0].text);
    lab.view.message = "the answer is the take from frame " + std::to_string(from);
    answered = false;
    return true;
}

void SolveHere::forget() {
    answered = false;
    answer.clear();
}
