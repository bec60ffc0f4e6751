// A sweep's rows spread over the processes of an MPI run, and their cells gathered by the
// first.
#include "solve/partitioned_search.h"
#include "sweep/sweep_share.h"

#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kProgressTag = 1;  // a process's units done
constexpr int kLastTag = 2;      // its last progress, after its cells
constexpr int kStopTag = 3;      // it was stopped

// A row's cells as the words sent: per goal its kind, frames and proof; per property whether
// it failed and its finding's length, then the finding's bytes in words of their own.
void pack(const SweepTable& table, std::size_t row, std::vector<int>& words) {
    // The row's number isn't sent, nor are the counts of cells: unpack reads the words back by the
    // same loops, so both tables need the same columns and the two functions must change together.
    for (const GoalCell& cell : table.goalCells[row]) {
        words.insert(words.end(), {static_cast<int>(cell.kind), cell.frames, cell.proven});
    }
    for (const PropertyCell& cell : table.propertyCells[row]) {
        // The length goes ahead of the bytes, so that unpack finds the next cell: a failed cell
        // with a finding of 3 bytes takes 2 + 3 = 5 words.
        words.insert(words.end(), {cell.failed ? 1 : 0, static_cast<int>(cell.finding.size())});
        words.insert(words.end(), cell.finding.begin(), cell.finding.end());
    }
}

// Returns the place after the row's words, where the next row of the same process begins.
std::size_t unpack(const std::vector<int>& words, std::size_t at, SweepTable& table,
                   std::size_t row) {
    for (GoalCell& cell : table.goalCells[row]) {
        cell.kind = static_cast<GoalCell::Kind>(words[at]);
        cell.frames = words[at + 1];
        cell.proven = words[at + 2];
        at += 3;
    }
    for (PropertyCell& cell : table.propertyCells[row]) {
        cell.failed = words[at] != 0;
        const std::size_t length = static_cast<std::size_t>(words[at + 1]);
        at += 2;
        cell.finding.assign(length, '\0');
        for (std::size_t i = 0; i < length; ++i) {
            cell.finding[i] = static_cast<char>(words[at + i]);
        }
        at += length;
    }
    return at;
}

class MpiSweepShare final : public SweepShare {
  public:
    explicit MpiSweepShare(const MpiRun& run) : run(run), me(run.rank()), count(run.size()) {}

    int process() const override { return me; }
    int processes() const override { return count; }
    bool onTerminal() const override { return me == 0 && MpiRun::launcherOnTerminal(); }

    int agreed(int status) override { return run.agreed(status); }

    bool any(bool value) override { return run.any(value); }

    void gather(SweepTable& table) override {
        const std::size_t shares = static_cast<std::size_t>(count);
        std::vector<int> words;
        // With 3 processes, process 1 packs rows 1, 4, 7 and so on, the ones it ran.
        for (std::size_t row = static_cast<std::size_t>(me); row < table.rows.size();
             row += shares) {
            pack(table, row, words);
        }
        int size = static_cast<int>(words.size());
        // Findings differ in length, so the first must learn each process's word count before it
        // can place the words: sizes 5, 7 and 4 give starts 0, 5 and 12 and 16 words in all. On
        // the other processes sizes stays zero, and MPI reads no receive arguments there.
        std::vector<int> sizes(shares);
        MPI_Gather(&size, 1, MPI_INT, sizes.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
        std::vector<int> starts(shares, 0);
        for (std::size_t p = 1; p < shares; ++p) {
            starts[p] = starts[p - 1] + sizes[p - 1];
        }
        std::vector<int> all(me == 0 ? static_cast<std::size_t>(starts.back() + sizes.back()) : 0);
        MPI_Gatherv(words.data(), size, MPI_INT, all.data(), sizes.data(), starts.data(), MPI_INT,
                    0, MPI_COMM_WORLD);
        if (me != 0) {
            return;
        }
        // Begins at 1, as the first's own rows are in its table already.
        for (std::size_t p = 1; p < shares; ++p) {
            std::size_t at = static_cast<std::size_t>(starts[p]);
            for (std::size_t row = p; row < table.rows.size(); row += shares) {
                at = unpack(all, at, table, row);
            }
        }
    }

    SweepProgress summed(const SweepProgress& mine, std::size_t rows) override {
        if (me != 0) {
            int sent = 0;
            // One message is in flight at a time, since told must not change until MPI is done
            // with it. MPI_Test sets pending to null once it is; otherwise this update is dropped
            // and a later call sends a newer total.
            if (pending != MPI_REQUEST_NULL) {
                MPI_Test(&pending, &sent, MPI_STATUS_IGNORE);
            }
            if (pending == MPI_REQUEST_NULL) {
                told = mine.done;
                MPI_Isend(&told, 1, MPI_UINT64_T, 0, kProgressTag, MPI_COMM_WORLD, &pending);
            }
            return mine;
        }
        int waiting = 0;
        MPI_Status status;
        // Takes all that wait, so that the newest total of each process replaces its older ones.
        while (MPI_Iprobe(MPI_ANY_SOURCE, kProgressTag, MPI_COMM_WORLD, &waiting, &status) ==
                   MPI_SUCCESS &&
               waiting != 0) {
            receive(status.MPI_SOURCE, kProgressTag);
        }
        SweepProgress all = mine;
        for (const std::uint64_t done : others) {
            all.done += done;
        }
        // Every row has as many units; this process has the first row of every `count`.
        const std::size_t shares = static_cast<std::size_t>(count);
        // With 10 rows over 4 processes the first has (10 + 3) / 4 = 3 rows; 6 units there are 2 a
        // row, so 20 in all.
        all.units = mine.units / ((rows + shares - 1) / shares) * rows;
        return all;
    }

    bool heardStop(bool stopped) override {
        // stops is filled at the first stop and so keeps later calls from sending again.
        if (stopped && stops.empty()) {
            for (int p = 0; p < count; ++p) {
                if (p != me) {
                    stops.emplace_back();
                    MPI_Isend(nullptr, 0, MPI_BYTE, p, kStopTag, MPI_COMM_WORLD, &stops.back());
                }
            }
        }
        int waiting = 0;
        MPI_Status status;
        while (MPI_Iprobe(MPI_ANY_SOURCE, kStopTag, MPI_COMM_WORLD, &waiting, &status) ==
                   MPI_SUCCESS &&
               waiting != 0) {
            MPI_Recv(nullptr, 0, MPI_BYTE, status.MPI_SOURCE, kStopTag, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE);
            // Kept per sender, so that cellsEnd knows which stops it has still to receive.
            stopsHeard[static_cast<std::size_t>(status.MPI_SOURCE)] = 1;
        }
        return stopped || std::find(stopsHeard.begin(), stopsHeard.end(), 1) != stopsHeard.end();
    }

    bool cellsEnd(bool stopped, bool progressShown) override {
        // Each process tells every other whether it sent it a stop, and takes those not heard.
        std::vector<int> sent(static_cast<std::size_t>(count), stops.empty() ? 0 : 1);
        sent[static_cast<std::size_t>(me)] = 0;
        std::vector<int> toMe(static_cast<std::size_t>(count));
        MPI_Alltoall(sent.data(), 1, MPI_INT, toMe.data(), 1, MPI_INT, MPI_COMM_WORLD);
        // A stop sent after the last heardStop is still on its way. Taking it here lets the
        // sender's MPI_Waitall finish and keeps it out of the MPI_ANY_TAG receives below.
        for (int p = 0; p < count; ++p) {
            if (toMe[static_cast<std::size_t>(p)] != 0 &&
                stopsHeard[static_cast<std::size_t>(p)] == 0) {
                MPI_Recv(nullptr, 0, MPI_BYTE, p, kStopTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            }
        }
        MPI_Waitall(static_cast<int>(stops.size()), stops.data(), MPI_STATUSES_IGNORE);
        if (progressShown && me != 0) {
            // Completes the last progress send, which reads told; with none in flight, pending is
            // null and the wait returns at once.
            MPI_Wait(&pending, MPI_STATUS_IGNORE);
            MPI_Send(&told, 0, MPI_UINT64_T, 0, kLastTag, MPI_COMM_WORLD);
        } else if (progressShown) {
            // Messages from one process arrive in the order sent: its last one ends them.
            for (int p = 1; p < count; ++p) {
                while (receive(p, MPI_ANY_TAG) != kLastTag) {
                }
            }
        }
        // Settles one answer for all, so that no process goes on to write while another ends as
        // interrupted.
        return any(stopped);
    }

    int fromFirst(int value) override {
        std::vector<int> values{value};
        run.fromFirst(values);
        return values[0];
    }

  private:
    // Must outlive this object, which keeps only a reference.
    const MpiRun& run;
    const int me;
    const int count;
    std::uint64_t told = 0;  // the units done, in flight to the first
    MPI_Request pending = MPI_REQUEST_NULL;
    std::vector<MPI_Request> stops;  // to every other process, once this one is stopped
    std::vector<int> stopsHeard = std::vector<int>(static_cast<std::size_t>(count), 0);
    // The first's own place stays 0, as summed takes its units from mine.
    std::vector<std::uint64_t> others = std::vector<std::uint64_t>(static_cast<std::size_t>(count));

    // The next message from `from` with `tag`; returns its tag.
    int receive(int from, int tag) {
        std::uint64_t heard = 0;
        MPI_Status status;
        MPI_Recv(&heard, 1, MPI_UINT64_T, from, tag, MPI_COMM_WORLD, &status);
        // The closing message has no data, so heard is still 0 then and mustn't replace the total.
        if (status.MPI_TAG == kProgressTag) {
            others[static_cast<std::size_t>(status.MPI_SOURCE)] = heard;
        }
        return status.MPI_TAG;
    }
};

}  // namespace

std::unique_ptr<SweepShare> shareSweep(const MpiRun& run) {
    return std::make_unique<MpiSweepShare>(run);
}
