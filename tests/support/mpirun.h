#pragma once

#include "child.h"

#include <sys/types.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// For the tests of the tools under mpirun, built in where CMake found Open MPI
// (TESTS_MPIRUN, TESTS_HAVE_MPI).
namespace support {

// Open MPI refuses to start as root unless told it may, and the suite's machines run as root.
inline const std::vector<EnvChange> kMpirunAsRoot = {{"OMPI_ALLOW_RUN_AS_ROOT", "1"},
                                                     {"OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1"}};

// mpirun starting `processes` copies of `binary` on this machine, more than its cores if need
// be; `quiet` (-q) keeps back mpirun's own notices.
inline std::vector<std::string> mpirunCommand(const std::string& mpirun, int processes, bool quiet,
                                              const std::string& binary) {
    std::vector<std::string> argv{mpirun, "--oversubscribe", "-np", std::to_string(processes)};
    if (quiet) {
        argv.insert(argv.begin() + 1, "-q");
    }
    argv.push_back(binary);
    return argv;
}

// The processes named `program` that mpirun (`launcher`) started, by their rank, which mpirun
// gives each in its environment.
inline std::map<int, pid_t> mpirunRanks(pid_t launcher, const std::string& program) {
    std::map<int, pid_t> found;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != launcher ||
            comm != "(" + program + ")") {
            continue;
        }
        std::ifstream environment(entry.path() / "environ");
        const std::string key = "OMPI_COMM_WORLD_RANK=";
        std::string variable;
        while (std::getline(environment, variable, '\0')) {
            if (variable.rfind(key, 0) == 0) {
                found[std::stoi(variable.substr(key.size()))] = static_cast<pid_t>(std::stol(name));
            }
        }
    }
    return found;
}

// Kills what is left of a run that did not end: its processes first, which mpirun killed
// with SIGKILL would leave behind.
inline void killMpirun(Child& launcher, const std::string& program) {
    for (const auto& [rank, process] : mpirunRanks(launcher.pid(), program)) {
        ::kill(process, SIGKILL);
    }
    launcher.signal(SIGKILL);
}

}  // namespace support

#define SKIP_WITHOUT_MPI(have, tool)                                      \
    if (!(have)) {                                                        \
        GTEST_SKIP() << tool                                              \
            " was built without MPI (libopenmpi-dev and openmpi-bin not " \
            "found, or the sanitizer build): nothing to run";             \
    }
