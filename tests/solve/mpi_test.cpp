// The solver under mpirun: the same scripts and states over any number of processes, and the
// whole run ended by a stop signal or by a process that dies.
#include "child.h"
#include "files.h"
#include "mpirun.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_SOLVE_MPI() SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-solve")

using support::kMpirunAsRoot;

struct SolveRun {
    int status;
    std::string out;
    std::string err;
};

// The statement's words up to its count of states: what was proven and what was stored.
std::string proven(const std::string& err) {
    const std::vector<std::string> lines = support::lines(err);
    const std::string last = lines.empty() ? std::string() : lines.back();
    const std::size_t states = last.find(" states");
    return states == std::string::npos ? last : last.substr(0, states);
}

class SolveMpi : public ::testing::Test {
  protected:
    support::TempFolder folder{"solve-mpi-test"};

    std::vector<std::string> mpirun(int processes, bool quiet) {
        return support::mpirunCommand(TESTS_MPIRUN, processes, quiet, SOLVE_BINARY);
    }

    SolveRun run(std::vector<std::string> argv, const std::vector<std::string>& arguments) {
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        support::Child child;
        EXPECT_TRUE(child.start(argv, kMpirunAsRoot, folder.path));
        const std::optional<int> status = child.waitExit(support::Millis(240000));
        EXPECT_TRUE(status.has_value()) << "still running: " << argv.back();
        return SolveRun{status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, child.out(),
                        child.err()};
    }

    // The processes mpirun started, by their ranks.
    static std::map<int, pid_t> ranks(pid_t launcher) {
        return support::mpirunRanks(launcher, "platform-solve");
    }

    // Whether the process is there and not a zombie left to be reaped.
    static bool running(pid_t process) {
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string pid, comm, state;
        return static_cast<bool>(stat >> pid >> comm >> state) && state != "Z";
    }

    static bool waitFor(const fs::path& file) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The quick search has found its script: the proof is under way a second later.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return fs::exists(file);
    }
};

// Goals found at once, proven none within the bound, and every object at once: the script,
// the statement and the count of states stored are those of one process, for 1, 2 and 4
// processes of 1 or 2 threads.
TEST_F(SolveMpi, AnyNumberOfProcessesGivesTheOneProcessScriptAndStates) {
    SKIP_WITHOUT_SOLVE_MPI();
    const std::vector<std::vector<std::string>> cases = {
        {"--goal", "posX >= 200"},
        {"--goal", "stand 2", "--max-frames", "60"},
        {"--goal", "posX >= 130", "--max-frames", "18"},
        {"--goal", "touch 6", "--max-frames", "30"},
        {"--each", "--max-frames", "30"},
    };
    struct Spread {
        int processes;
        const char* threads;
    };
    const Spread spreads[] = {{1, "1"}, {2, "2"}, {4, "1"}};
    for (std::vector<std::string> arguments : cases) {
        arguments.insert(arguments.end(), {"--max-memory", "256M"});
        std::vector<std::string> alone{"--threads", "3"};
        alone.insert(alone.end(), arguments.begin(), arguments.end());
        const SolveRun one = run({SOLVE_BINARY}, alone);
        for (const Spread& spread : spreads) {
            std::vector<std::string> spread_arguments{"--threads", spread.threads};
            spread_arguments.insert(spread_arguments.end(), arguments.begin(), arguments.end());
            const SolveRun many = run(mpirun(spread.processes, true), spread_arguments);
            const std::string what =
                arguments[1] + " over " + std::to_string(spread.processes) + " processes";
            EXPECT_EQ(many.status, one.status) << what << "\n" << many.err;
            EXPECT_EQ(many.out, one.out) << what;
            EXPECT_EQ(proven(many.err), proven(one.err)) << what << "\n" << many.err;
        }
    }
}

// A stop ends every process within the frame, and the first says how far the proof got. The
// status is the processes' own 130 when the signal reaches them alone (as a batch system's
// signal to the job's processes does); mpirun, once signalled itself, returns 1 whatever they
// return, after sending them the signal.
TEST_F(SolveMpi, AStopSignalSaysHowFarTheProofGot) {
    SKIP_WITHOUT_SOLVE_MPI();
    struct Case {
        const char* to;
        bool toMpirun;
        int status;
    };
    const Case cases[] = {{"mpirun", true, 1}, {"the processes", false, 130}};
    for (const Case& stop : cases) {
        const fs::path out = folder.file(std::string("found-") + (stop.toMpirun ? "a" : "b"));
        support::Child launcher;
        std::vector<std::string> argv = mpirun(2, true);
        // mpirun gives the processes a second after its SIGTERM before it kills them: on a
        // machine loaded by the suite, more.
        argv.insert(argv.begin() + 1, {"--mca", "odls_base_sigkill_timeout", "10"});
        argv.insert(argv.end(), {"--goal", "touch 6", "--threads", "1", "--max-memory", "1G",
                                 "--out", out.string()});
        ASSERT_TRUE(launcher.start(argv, kMpirunAsRoot, folder.path));
        ASSERT_TRUE(waitFor(out)) << launcher.err();
        if (stop.toMpirun) {
            launcher.signal(SIGTERM);
        } else {
            const std::map<int, pid_t> processes = ranks(launcher.pid());
            ASSERT_EQ(processes.size(), 2u);
            for (const auto& [rank, process] : processes) {
                ::kill(process, SIGTERM);
            }
        }
        const std::optional<int> status = launcher.waitExit(support::Millis(30000));
        ASSERT_TRUE(status.has_value()) << stop.to;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == stop.status)
            << "SIGTERM to " << stop.to << ": " << support::describeStatus(status) << "\n"
            << launcher.err();
        const std::vector<std::string> lines = support::lines(launcher.err());
        ASSERT_FALSE(lines.empty()) << stop.to;
        EXPECT_EQ(lines.back().rfind("interrupted at frame ", 0), 0u) << launcher.err();
        EXPECT_NE(lines.back().find("no solution shorter than"), std::string::npos);
        EXPECT_NE(lines.back().find("; found one of "), std::string::npos);
    }
}

// A process that cannot start where the others can (its machine lacks the level) ends the run
// at once, the first naming it, with its status; the others waited for it for ever.
TEST_F(SolveMpi, AProcessThatCannotStartEndsTheRunNamingIt) {
    SKIP_WITHOUT_SOLVE_MPI();
    std::vector<std::string> argv = mpirun(1, true);
    argv.insert(argv.end(),
                {"--goal", "posX >= 200", "--threads", "1", ":", "-np", "1", SOLVE_BINARY, "--goal",
                 "posX >= 200", "--threads", "1", "--level", folder.file("not-here.tmj").string()});
    support::Child launcher;
    ASSERT_TRUE(launcher.start(argv, kMpirunAsRoot, folder.path));
    const std::optional<int> status = launcher.waitExit(support::Millis(60000));
    if (!status) {
        support::killMpirun(launcher, "platform-solve");
    }
    ASSERT_TRUE(status.has_value()) << "the run hangs: " << launcher.err();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << launcher.err();
    EXPECT_EQ(support::lines(launcher.err()).back(),
              "platform-solve: process 1 of 2 ended with status 2: nothing written")
        << launcher.err();
}

// A process killed mid-proof (as the kernel kills one out of memory) ends the whole run at
// once, with one line of the solver's naming it, under -q too, where mpirun says nothing of it,
// and a status that is not 0; the others never say they proved or were stopped.
TEST_F(SolveMpi, AKilledProcessEndsTheRunNamingIt) {
    SKIP_WITHOUT_SOLVE_MPI();
    struct Case {
        int victim;  // its rank
        bool quiet;
    };
    for (const Case kill : {Case{1, false}, Case{0, true}, Case{2, true}}) {
        const std::string what = "rank " + std::to_string(kill.victim) + (kill.quiet ? " -q" : "");
        const fs::path out = folder.file("found-" + std::to_string(kill.victim));
        support::Child launcher;
        std::vector<std::string> argv = mpirun(3, kill.quiet);
        argv.insert(argv.end(), {"--goal", "touch 6", "--threads", "1", "--max-memory", "1G",
                                 "--out", out.string()});
        ASSERT_TRUE(launcher.start(argv, kMpirunAsRoot, folder.path));
        ASSERT_TRUE(waitFor(out)) << launcher.err();
        const std::map<int, pid_t> processes = ranks(launcher.pid());
        ASSERT_EQ(processes.size(), 3u);
        const pid_t victim = processes.at(kill.victim);
        ::kill(victim, SIGKILL);
        const auto killed = std::chrono::steady_clock::now();
        const std::optional<int> status = launcher.waitExit(support::Millis(30000));
        ASSERT_TRUE(status.has_value()) << "the run hangs after " << what << " was killed";
        EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(10)) << what;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << launcher.err();
        const std::string named = "platform-solve: process " + std::to_string(kill.victim) +
                                  " of 3 (pid " + std::to_string(victim) + " on ";
        const std::vector<std::string> said =
            support::linesStartingWith(launcher.err(), "platform-solve: process ");
        ASSERT_EQ(said.size(), 1u) << what << "\n" << launcher.err();
        EXPECT_EQ(said[0].rfind(named, 0), 0u) << said[0];
        EXPECT_NE(said[0].find(") died: "), std::string::npos) << said[0];
        if (!kill.quiet) {
            EXPECT_NE(launcher.err().find("exited on signal 9 (Killed)"), std::string::npos)
                << launcher.err();
        }
        EXPECT_EQ(launcher.err().find("optimal"), std::string::npos) << launcher.err();
        EXPECT_EQ(launcher.err().find("interrupted"), std::string::npos) << launcher.err();
        // mpirun may return while the last of its SIGKILLs lands.
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (const auto& [rank, process] : processes) {
            while (running(process) && std::chrono::steady_clock::now() < grace) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_FALSE(running(process)) << "process " << process << " outlived the run";
        }
    }
}

}  // namespace
