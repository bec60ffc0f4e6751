/*
 * Reads the solver's goals and answers them in two stages. A quick beam search looks for a script
 * per goal, and the lengths it finds limit how deep the exhaustive search that follows has to go.
 * Between the two, goals that depend on position get a movement bound, handed on only if it holds.
 * Goals should come through the readers here, since solveGoals does not check again for one that
 * compares the frame.
 */
#include "solve/solve_goals.h"

#include "common/goal.h"
#include "common/message.h"
#include "solve/workers.h"

#include <algorithm>

bool readSolverGoal(const std::string& text, const std::vector<SDL_Rect>& objects, Goal& goal,
                    std::string& error) {
    if (!parseGoal(text, objects, goal, error)) {
        error = "bad goal " + inQuotes(text, kFieldEchoLimit) + ": " + error;
        return false;
    }
    // The goal is already filled in at this point, so a caller must go by the returned value and
    // not by the goal.
    if (goalNamesFrame(goal)) {
        error =
            "a goal of the solver cannot compare frame: the search does not try again a state "
            "it has seen at an earlier frame";
        return false;
    }
    return true;
}

std::vector<std::string> eachObjectGoals(std::size_t objects) {
    std::vector<std::string> texts;
    for (std::size_t i = 1; i <= objects; ++i) {
        texts.push_back("touch " + std::to_string(i));
    }
    return texts;
}

bool readSolverGoals(const std::vector<std::string>& texts, const std::vector<SDL_Rect>& objects,
                     std::vector<Goal>& goals, std::string& error) {
    for (const std::string& text : texts) {
        Goal goal;
        if (!readSolverGoal(text, objects, goal, error)) {
            // Goals read before the refused one stay in the vector.
            return false;
        }
        goals.push_back(goal);
    }
    return true;
}

bool goalsNamePosition(const std::vector<Goal>& goals) {
    static const int posX = goalFieldIndex("posX");
    static const int posY = goalFieldIndex("posY");
    for (const Goal& goal : goals) {
        for (const GoalCondition& condition : goal.conditions) {
            // A condition of any kind but a comparison counts as naming a position; a comparison
            // counts only on posX or posY.
            if (condition.kind != GoalCondition::Kind::kCompare || condition.field == posX ||
                condition.field == posY) {
                return true;
            }
        }
    }
    return false;
}

GoalsSolved solveGoals(SearchSetup setup, const SolveHooks& hooks, bool quickSearch) {
    GoalsSolved solved;
    solved.quick.assign(setup.goals.size(), GoalAnswer{});
    if (quickSearch) {
        beamSearch(
            setup,
            [&](std::size_t goal, const GoalAnswer& answer) {
                solved.quick[goal] = answer;
                if (hooks.found) {
                    hooks.found(goal, answer);
                }
            },
            [&](const BeamProgress& at) {
                if (hooks.quickProgress) {
                    hooks.quickProgress(at);
                }
            });
    }
    setup.goalFrames.clear();
    for (const GoalAnswer& answer : solved.quick) {
        // 0 stands for a goal without a script, which the depth below must allow for.
        setup.goalFrames.push_back(answer.found ? static_cast<int>(answer.keys.size()) : 0);
    }
    if (hooks.beforeProof) {
        hooks.beforeProof(setup);
    }
    // Computed after beforeProof, which may change goalFrames. With scripts of 120 and 90 frames
    // the depth is 120; if either goal has none, it is the full maxFrames.
    int deepest = 0;
    for (const int frames : setup.goalFrames) {
        deepest = frames != 0 ? std::max(deepest, frames) : setup.maxFrames;
    }
    setup.maxFrames = std::min(setup.maxFrames, std::max(1, deepest));
    setup.position = nullptr;
    const bool stopped = setup.stop != nullptr && setup.stop->load();
    if (!stopped && goalsNamePosition(setup.goals)) {
        Workers workers(setup.threads);
        solved.position = provePositionBound(*setup.level, *setup.prototype, setup.start,
                                             setup.maxFrames, workers, setup.stop);
        // A stop heard during the check leaves no bound to speak of; the search says so.
        if (hooks.positionBound && (setup.stop == nullptr || !setup.stop->load())) {
            hooks.positionBound(solved.position, setup.maxFrames);
        }
        // Points into solved, which outlives the search call below.
        setup.position = solved.position.holds ? &solved.position : nullptr;
    }
    if (hooks.progress) {
        setup.progress = hooks.progress;
    }
    solved.result = search(setup);
    return solved;
}
