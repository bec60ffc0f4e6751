#include "lab/solve_here.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/frame_state.h"
#include "common/goal.h"
#include "lab/lab.h"

#include <cstring>
#include <memory>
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
    Goal parsed;
    std::string error;
    const Level& played = lab.level();
    if (!parseGoal(goalText, objectBoxes(played), parsed, error)) {
        lab.view.message = "the goal: " + error;
        return false;
    }
    if (goalNamesFrame(parsed)) {
        lab.view.message = "the goal may not name the frame: the search counts its frames itself";
        return false;
    }
    if (maxFrames < 1 || maxFrames > kMaxSolveFrames) {
        lab.view.message = "search from 1 to " + std::to_string(kMaxSolveFrames) + " frames";
        return false;
    }
    const FrameState& state = take.states[static_cast<std::size_t>(at)];
    if (at > 0 && goalHolds(parsed, frameRow(at, take.keysOf(at), state))) {
        lab.view.message = "the goal holds at the frame shown: 0 frames";
        return false;
    }
    auto task = std::make_unique<SolveTask>(
        SolveTask{played, lab.nextMotion(), {}, at, std::move(parsed), maxFrames});
    task->start = searchStart(state, task->level, task->motion);
    goal = task->goal.text;
    if (!job.start(std::move(task), error)) {
        lab.view.message = "the search cannot start: " + error;
        return false;
    }
    from = at;
    motion = lab.nextMotion();
    levelAt = lab.editMode.levelChanges();
    lab.view.message = "searching from frame " + std::to_string(at) + " for " + goal;
    return true;
}

void SolveHere::stop() {
    job.stop();
}

void SolveHere::update(Lab& lab) {
    SolveEnd end;
    if (!job.collect(end)) {
        return;
    }
    if (!end.failure.empty()) {
        lab.view.message = end.failure;
        fail(kExitFailure, lab.view.message);
        return;
    }
    const SearchResult& result = end.result;
    const GoalAnswer& found = result.answers.front();
    if (!found.found) {
        const char* why = result.end == SearchEnd::kExhausted ? " (every reachable state tried)"
                          : result.end == SearchEnd::kMemory  ? " (stopped at the memory bound)"
                                                              : "";
        lab.view.message = "no way to " + goal + " within " +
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
    lab.view.message = "the fewest frames from frame " + std::to_string(from) + " to " + goal +
                       ": " + framesText(answer.size()) + ", shown as the ghost";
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
    lab.takeFrom(from, answer, motion,
                 "replaced from frame " + std::to_string(from) + " by the answer to " + goal);
    lab.view.message = "the answer is the take from frame " + std::to_string(from);
    answered = false;
    return true;
}

void SolveHere::forget() {
    answered = false;
    answer.clear();
}
