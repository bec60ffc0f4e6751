#pragma once

#include "solve/search_partition.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The processes of the MPI run (mpirun) that started this one, joined at construction and
// left at destruction. Only the thread that made it talks to the others.
//
// While joined, each process watches the next process of the run on its machine, so that one
// that dies (killed, out of memory) is named in one line: mpirun ends the run, but its own
// notice of it is kept back under -q. A process alone on its machine is left to mpirun.
class MpiRun {
  public:
    // Whether mpirun started this process, so that it is one of a run's processes.
    static bool startedByMpirun();

    MpiRun(int& argc, char**& argv);
    ~MpiRun();
    MpiRun(const MpiRun&) = delete;
    MpiRun& operator=(const MpiRun&) = delete;

    // Whether mpirun, this process's parent, writes its standard error to a terminal: it hands
    // its processes a pipe in place of its own, which says nothing of where the bytes go.
    static bool launcherOnTerminal();

    // Sends the standard output and error of every process but the first to /dev/null: the
    // first alone speaks, and the others would say the same, or nothing.
    void quietUnlessFirst() const;

    int rank() const { return me; }
    int size() const { return count; }
    // The highest of every process's statuses, for each to return: a process that failed on
    // its own (an input it could not read on its machine) ends them all, and the first, the
    // only one that speaks, names it when its own status was 0.
    int agreed(int status) const;
    // The first process's values, given to every process.
    void fromFirst(std::vector<int>& values) const;
    // Whether any process's value is true, for every process.
    bool any(bool value) const;

  private:
    int me = 0;
    int count = 1;
    int reportFd = -1;  // standard error as the process was started, for the watcher's line
    std::atomic<bool> leaving{false};
    std::thread watcher;

    void watch(int pidFd, int rank, int pid, std::string host);
};

// This process's share of a search spread over the run's processes by the states' hashes:
// it stores the states it owns, with their parents (index and process), and plays them.
//
// Why the frontier's order, and so the script and the states stored, are those of the search
// in one process: a frontier state's place is its place in the frontier of all processes, and
// a new state's rank is its parent's place times the inputs plus its input, as in one process.
// Every pair reaching a state is sent to the state's one owner, which keeps the lowest rank
// of them, so each new state keeps the rank it keeps in one process. Its place in the next
// frontier is the count of new states, over all processes, of lower rank: each rank is sent to
// the process given that rank's share of the range of ranks, which sets a bit per rank of its
// share, counts the bits before each, and adds the counts of the processes before it (an
// exclusive scan). So, frame by frame from the start, which is one state at place 0, every
// place and every rank is the one the search in one process gives.
std::unique_ptr<SearchPartition> partitionSearch(const MpiRun& run, std::uint64_t maxBytes,
                                                 int threads);
