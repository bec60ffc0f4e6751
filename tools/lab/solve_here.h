#pragma once

#include "lab/recording.h"
#include "lab/solve_job.h"
#include "motion.h"

#include <cstdint>
#include <string>
#include <vector>

class Lab;

constexpr int kDefaultSolveFrames = 300;  // frames searched at most, unless the panel says
constexpr int kMaxSolveFrames = 100000;   // frames the panel lets a search go to

// "Solve from here": the fewest frames from the frame shown to a goal typed in the panel, on
// the level as edited, found by the solver (platform-solve's search) away from the lab's frames
// (SolveJob) while the lab goes on. The answer is shown as the ghost, and can be taken as the take
// from that frame on.
class SolveHere {
  public:
    std::string goalText;  // as typed, the goal language's text
    int maxFrames = kDefaultSolveFrames;

    SolveHere() = default;
    SolveHere(const SolveHere&) = delete;
    SolveHere& operator=(const SolveHere&) = delete;
    ~SolveHere();  // stops a search going on

    // Starts a search from the frame shown; false, with the lab's message saying why, when the goal
    // is not one the search takes or a search is going on.
    bool start(Lab& lab);
    // Ends a search going on; its answer, if any, is not taken.
    void stop();
    bool busy() const { return job.busy(); }
    // How far the search going on has come: the frame whose states it is making, the states
    // kept so far.
    int frameSearched() const { return job.frame(); }
    std::uint64_t statesKept() const { return job.states(); }
    // Once a lab frame: takes an ended search, its answer shown as the ghost.
    void update(Lab& lab);
    // Whether there is an answer to take, and from which frame.
    bool hasAnswer() const { return answered; }
    std::int64_t answerFrom() const { return from; }
    // Makes the answer the take from its frame on, the take kept as a branch; false, with
    // the lab's message saying why, when the level or the take has changed since the search began.
    bool takeAnswer(Lab& lab);
    // Forgets any answer: the level or the take it was for has gone.
    void forget();

  private:
    SolveJob job;
    std::string goal;  // the goal searched for, as the messages name it

    std::int64_t from = 0;      // the frame searched from
    MotionParams motion;        // the parameters the answer's frames play
    std::uint64_t levelAt = 0;  // the edit mode's count of level changes when it began
    std::vector<unsigned> answer;
    bool answered = false;

    void showAnswer(Lab& lab);
};
