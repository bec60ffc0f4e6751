#pragma once

#include "solve/beam.h"
#include "solve/position_bound.h"
#include "solve/search.h"

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

// What the solver's run says while it solves, each called on the thread that called
// solveGoals; any may be empty.
struct SolveHooks {
    std::function<void(std::size_t goal, const GoalAnswer& answer)> found;  // a shorter script
    std::function<void(const BeamProgress&)> quickProgress;
    std::function<void(const PositionBound&, int frames)> positionBound;  // once it is checked
    std::function<void(const SearchProgress&)> progress;
    // Between the quick search and the proof, with the goals' frames set from the quick
    // search's scripts: a process that ran none is told them here, the search partitioned.
    std::function<void(SearchSetup&)> beforeProof;
};

struct GoalsSolved {
    std::vector<GoalAnswer> quick;  // per goal, the shortest script the quick search found
    SearchResult result;            // the proof's
    PositionBound position;         // how far a frame moves the player, where proven
};

// Reads a goal of the solver's, which cannot compare frame; false with `error` saying why.
bool readSolverGoal(const std::string& text, const std::vector<SDL_Rect>& objects, Goal& goal,
                    std::string& error);

// The goals of --each: touch 1 to touch N, one for each of the level's objects.
std::vector<std::string> eachObjectGoals(std::size_t objects);

// Reads each of `texts` as readSolverGoal does, into `goals`; false with the first refusal.
bool readSolverGoals(const std::vector<std::string>& texts, const std::vector<SDL_Rect>& objects,
                     std::vector<Goal>& goals, std::string& error);

// Whether a goal names a position (or any comparison), for which the position bound is
// checked before the proof.
bool goalsNamePosition(const std::vector<Goal>& goals);

// The solver's answer for `setup`'s goals: the quick search first (unless `quickSearch` is
// false), then the proof, which keeps only the states that can reach a goal within its
// script's frames, and so finds the first script of the fewest frames as a search without them
// would. setup.goalFrames and setup.position are the solve's own.
GoalsSolved solveGoals(SearchSetup setup, const SolveHooks& hooks, bool quickSearch = true);
