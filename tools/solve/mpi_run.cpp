// Joining and leaving the processes of an MPI run.
#include "solve/partitioned_search.h"

#include <mpi.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

MpiRun::MpiRun(int& argc, char**& argv) {
    int given = 0;
    // Only the thread that joined talks to the other processes; the search's threads do not.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &given);
    MPI_Comm_rank(MPI_COMM_WORLD, &me);
    MPI_Comm_size(MPI_COMM_WORLD, &count);
}

MpiRun::~MpiRun() {
    MPI_Finalize();
}

void MpiRun::fromFirst(std::vector<int>& values) const {
    int size = static_cast<int>(values.size());
    MPI_Bcast(&size, 1, MPI_INT, 0, MPI_COMM_WORLD);
    values.resize(static_cast<std::size_t>(size));
    MPI_Bcast(values.data(), size, MPI_INT, 0, MPI_COMM_WORLD);
}
