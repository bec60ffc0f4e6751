// Joining and leaving the processes of an MPI run, and watching them while joined.
#include "solve/partitioned_search.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/stop_signal.h"

#include <mpi.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// How often the watcher looks whether the run is being left; a death wakes it at once.
constexpr std::chrono::milliseconds kWatchTick(100);

// What a process tells the others of itself when it joins.
struct Peer {
    char host[MPI_MAX_PROCESSOR_NAME];
    std::uint64_t started;  // clock ticks after boot, which tell a process from a later one
    int pid;
};

// When the process started, 0 when it cannot be read (gone, or not seen from here).
std::uint64_t startTime(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name, in parentheses, may hold anything; the fields after it are numbers.
    const std::size_t named = text.rfind(')');
    if (named == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(named + 1));
    std::string field;
    // The state is the third field and the start time the twenty-second.
    for (int i = 3; i < 22; ++i) {
        fields >> field;
    }
    std::uint64_t ticks = 0;
    fields >> ticks;
    return ticks;
}

}  // namespace

bool MpiRun::startedByMpirun() {
    // Open MPI's launcher sets it in every process it starts.
    return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr;
}

bool MpiRun::launcherOnTerminal() {
    const std::string path = "/proc/" + std::to_string(getppid()) + "/fd/2";
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    const bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

MpiRun::MpiRun(int& argc, char**& argv) : reportFd(dup(STDERR_FILENO)) {
    int given = 0;
    // Only the thread that joined talks to the other processes; the search's threads do not.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &given);
    MPI_Comm_rank(MPI_COMM_WORLD, &me);
    MPI_Comm_size(MPI_COMM_WORLD, &count);

    Peer self{};
    int length = 0;
    MPI_Get_processor_name(self.host, &length);
    self.pid = static_cast<int>(getpid());
    self.started = startTime(self.pid);
    std::vector<Peer> peers(static_cast<std::size_t>(count));
    MPI_Allgather(&self, sizeof(Peer), MPI_BYTE, peers.data(), sizeof(Peer), MPI_BYTE,
                  MPI_COMM_WORLD);
    // The processes on this machine watch each other in a ring, so that each death is seen once.
    std::vector<int> here;
    for (int rank = 0; rank < count; ++rank) {
        if (std::strncmp(peers[static_cast<std::size_t>(rank)].host, self.host,
                         sizeof(self.host)) == 0) {
            here.push_back(rank);
        }
    }
    if (here.size() < 2 || reportFd < 0) {
        return;
    }
    const std::size_t at =
        static_cast<std::size_t>(std::find(here.begin(), here.end(), me) - here.begin());
    const int watched = here[(at + 1) % here.size()];
    const Peer& peer = peers[static_cast<std::size_t>(watched)];
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, peer.pid, 0));
    // A process of the same name seen through another process space is not the one watched.
    if (pidFd >= 0 && peer.started != 0 && startTime(peer.pid) == peer.started) {
        watcher =
            std::thread(&MpiRun::watch, this, pidFd, watched, peer.pid, std::string(peer.host));
    } else if (pidFd >= 0) {
        close(pidFd);
    }
}

MpiRun::~MpiRun() {
    // The others leave after this process has stopped watching: MPI_Finalize waits for all.
    leaving.store(true);
    if (watcher.joinable()) {
        watcher.join();
    }
    MPI_Finalize();
    if (reportFd >= 0) {
        close(reportFd);
    }
}

void MpiRun::watch(int pidFd, int rank, int pid, std::string host) {
    pollfd ended{pidFd, POLLIN, 0};
    while (!leaving.load()) {
        if (poll(&ended, 1, static_cast<int>(kWatchTick.count())) <= 0) {
            continue;
        }
        // mpirun signals every process before it kills them, after a death or a stop of its
        // own: a death after that is its doing, not news. mpirun ends the run, as it ends any
        // run one of whose processes died, with a status that is not 0.
        if (!leaving.load() && !stopRequested()) {
            // This process's own standard error may be closed: only the first speaks.
            dup2(reportFd, STDERR_FILENO);
            fail(kExitFailure, "process " + std::to_string(rank) + " of " + std::to_string(count) +
                                   " (pid " + std::to_string(pid) + " on " + host +
                                   ") died: the run cannot go on without it");
        }
        break;
    }
    close(pidFd);
}

void MpiRun::quietUnlessFirst() const {
    const int quiet = me != 0 ? open("/dev/null", O_WRONLY) : -1;
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        close(quiet);
    }
}

int MpiRun::agreed(int status) const {
    int mine[2] = {status, me};  // of the highest status, the lowest process
    int all[2] = {0, 0};
    MPI_Allreduce(mine, all, 1, MPI_2INT, MPI_MAXLOC, MPI_COMM_WORLD);
    if (all[0] != 0 && status == 0 && me == 0) {
        return fail(all[0], "process " + std::to_string(all[1]) + " of " + std::to_string(count) +
                                " ended with status " + std::to_string(all[0]) +
                                ": nothing written");
    }
    return all[0];
}

bool MpiRun::any(bool value) const {
    int flag = value ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &flag, 1, MPI_INT, MPI_LOR, MPI_COMM_WORLD);
    return flag != 0;
}

void MpiRun::fromFirst(std::vector<int>& values) const {
    int size = static_cast<int>(values.size());
    MPI_Bcast(&size, 1, MPI_INT, 0, MPI_COMM_WORLD);
    values.resize(static_cast<std::size_t>(size));
    MPI_Bcast(values.data(), size, MPI_INT, 0, MPI_COMM_WORLD);
}
