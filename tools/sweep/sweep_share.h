#pragma once

#include "sweep/sweep_cells.h"
#include "sweep/sweep_table.h"

#include <memory>

class MpiRun;

// A sweep spread over the processes of an MPI run (sweep_mpi.cpp): each process runs the rows
// that fall to it (SweepCells::share), and the first gathers every row's cells and writes the
// table and the picture. Every call is collective: each process makes it at the same point.
class SweepShare {
  public:
    virtual ~SweepShare() = default;

    virtual int process() const = 0;
    virtual int processes() const = 0;
    // Whether the first process's launcher writes its standard error to a terminal.
    virtual bool onTerminal() const = 0;
    // The highest of every process's statuses, for each to return (MpiRun::agreed).
    virtual int agreed(int status) = 0;
    virtual bool any(bool value) = 0;
    // While the cells run, about once a second on every process; not collective. Tells the
    // others of a stop here (`stopped`), and returns whether this one or another was stopped.
    virtual bool heardStop(bool stopped) = 0;
    // Likewise, when the first shows the progress: the first is given this progress over all
    // `rows` rows, with the units done summed over the processes as far as the others have
    // told it; the others tell it theirs.
    virtual SweepProgress summed(const SweepProgress& mine, std::size_t rows) = 0;
    // After the cells: what is still on its way received, and whether any process was stopped.
    virtual bool cellsEnd(bool stopped, bool progressShown) = 0;
    // Fills the first process's table with every other process's rows.
    virtual void gather(SweepTable& table) = 0;
    // The first process's value, given to every process.
    virtual int fromFirst(int value) = 0;
};

#if PLATFORM_MPI
std::unique_ptr<SweepShare> shareSweep(const MpiRun& run);
#endif
