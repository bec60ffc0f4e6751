#pragma once

#include "lab/solve_task.h"
#include "solve/search.h"

#include <cstdint>
#include <memory>
#include <string>

// How a search of SolveJob's ended: its result, or why there is none.
struct SolveEnd {
    SearchResult result;
    std::string failure;  // empty when the result holds
};

// The search of "Solve from here", run away from the lab's frames: on a thread of its own on
// the desktop (solve_job.cpp), in a Web Worker in the browser (web/lab_solve_job.cpp).
class SolveJob {
  public:
    SolveJob();
    SolveJob(const SolveJob&) = delete;
    SolveJob& operator=(const SolveJob&) = delete;
    ~SolveJob();  // stops a search going on

    // Starts the task's search while none is going on; false, with `error`, when it cannot be
    // handed to where it runs.
    bool start(std::unique_ptr<SolveTask> task, std::string& error);
    // Ends the search going on at once; its result is not taken.
    void stop();
    // From start() until the search's end is collected or it is stopped.
    bool busy() const;
    // How far the search has come: the frame whose states it is making, the states kept so far.
    int frame() const;
    std::uint64_t states() const;
    // Once a lab frame: whether the search has ended, `end` then saying how; the job is then
    // idle.
    bool collect(SolveEnd& end);

  private:
    struct Run;
    std::unique_ptr<Run> run;
};
