// platform-sweep under mpirun: the rows spread over the processes, and the first's table,
// picture and findings those of one process, for any number of processes.
#include "child.h"
#include "files.h"
#include "mpirun.h"
#include "temp_folder.h"
#include "terminal_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Written {
    int status = -1;
    std::string err;
    std::string table;
    std::string picture;
    std::map<std::string, std::string> findings;  // by path within the folder
};

class SweepMpi : public ::testing::Test {
  protected:
    support::TempFolder folder{"sweep-mpi-test"};

    // Starts a long sweep of `touch 6` over 3 processes into `table`, mpirun given `options`,
    // and gives each process's pid by rank once all three run and have begun their rows.
    std::map<int, pid_t> startLongSweep(support::Child& launcher, const fs::path& table,
                                        const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv = support::mpirunCommand(TESTS_MPIRUN, 3, true, SWEEP_BINARY);
        argv.insert(argv.begin() + 1, options.begin(), options.end());
        argv.insert(argv.end(), {"--vary", "gravity=600..1200:50", "--goal", "touch 6", "--threads",
                                 "1", "--max-memory", "512M", "--out", table.string()});
        EXPECT_TRUE(launcher.start(argv, support::kMpirunAsRoot, folder.path));
        std::map<int, pid_t> processes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (processes.size() < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            processes = support::mpirunRanks(launcher.pid(), "platform-sweep");
        }
        EXPECT_EQ(processes.size(), 3u) << launcher.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return processes;
    }

    // Runs the sweep (under `launcher`, or alone when it is empty) writing into the same
    // files each time, so that the paths the table names are the same, and reads them back.
    Written sweep(std::vector<std::string> argv, const std::vector<std::string>& arguments) {
        const fs::path findings = folder.file("findings");
        fs::remove_all(findings);
        fs::remove(folder.file("table.csv"));
        fs::remove(folder.file("map.png"));
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.insert(argv.end(), {"--out", folder.file("table.csv").string(), "--png",
                                 folder.file("map.png").string(), "--max-memory", "512M"});
        const bool checks =
            std::find(arguments.begin(), arguments.end(), "--check") != arguments.end();
        if (checks) {
            argv.insert(argv.end(), {"--findings", findings.string()});
        }
        support::Child child;
        EXPECT_TRUE(child.start(argv, support::kMpirunAsRoot, folder.path));
        const std::optional<int> status = child.waitExit(support::Millis(240000));
        EXPECT_TRUE(status.has_value()) << "still running: " << argv.front();
        Written written;
        written.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        written.err = child.err();
        written.table = support::readFile(folder.file("table.csv"));
        written.picture = support::readFile(folder.file("map.png"));
        if (fs::exists(findings)) {
            for (const auto& entry : fs::recursive_directory_iterator(findings)) {
                if (entry.is_regular_file()) {
                    written.findings[fs::relative(entry.path(), findings).string()] =
                        support::readFile(entry.path());
                }
            }
        }
        return written;
    }
};

// Goals, every object and the check with its findings, a grid, and fewer rows than
// processes: the same table, picture and findings for 1, 2 and 4 processes.
TEST_F(SweepMpi, AnyNumberOfProcessesWritesTheOneProcessTable) {
    SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-sweep");
    const std::string ledge = std::string(LEVELS_DIR) + "/ledge.tmj";
    const std::vector<std::vector<std::string>> cases = {
        {"--level", ledge, "--vary", "gravity=700..1000:100", "--each", "--max-frames", "50",
         "--check"},
        {"--vary", "gravity=800..900:100", "--vary", "topSpeed=150..200:50", "--goal", "touch 2",
         "--goal", "posX >= 300", "--max-frames", "60"},
        {"--vary", "gravity=800..1000:100", "--goal", "touch 2", "--max-frames", "60"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const std::string what = arguments[1] + " " + arguments[3];
        std::vector<std::string> alone = arguments;
        alone.insert(alone.end(), {"--threads", "2"});
        const Written one = sweep({SWEEP_BINARY}, alone);
        ASSERT_FALSE(one.table.empty()) << what << "\n" << one.err;
        ASSERT_FALSE(one.picture.empty()) << what;
        for (const int processes : {2, 4}) {
            std::vector<std::string> spread = arguments;
            spread.insert(spread.end(), {"--threads", "1"});
            const Written many =
                sweep(support::mpirunCommand(TESTS_MPIRUN, processes, true, SWEEP_BINARY), spread);
            const std::string over = what + " over " + std::to_string(processes) + " processes";
            EXPECT_EQ(many.status, one.status) << over << "\n" << many.err;
            EXPECT_EQ(many.table, one.table) << over;
            EXPECT_TRUE(many.picture == one.picture) << over << ": the pictures differ";
            EXPECT_EQ(many.findings, one.findings) << over;
        }
    }
}

// A process that cannot start where the others can (its machine lacks the level) ends the
// sweep, the first naming it, with its status, and nothing written.
TEST_F(SweepMpi, AProcessThatCannotStartEndsTheSweepNamingIt) {
    SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-sweep");
    const fs::path table = folder.file("table.csv");
    const std::vector<std::string> arguments = {
        "--vary", "gravity=800..900:100", "--goal", "touch 2", "--threads", "1",
        "--out",  table.string()};
    std::vector<std::string> argv = support::mpirunCommand(TESTS_MPIRUN, 1, true, SWEEP_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {":", "-np", "1", SWEEP_BINARY});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"--level", folder.file("not-here.tmj").string()});
    support::Child launcher;
    ASSERT_TRUE(launcher.start(argv, support::kMpirunAsRoot, folder.path));
    const std::optional<int> status = launcher.waitExit(support::Millis(60000));
    if (!status) {
        support::killMpirun(launcher, "platform-sweep");
    }
    ASSERT_TRUE(status.has_value()) << "the sweep hangs: " << launcher.err();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << launcher.err();
    EXPECT_EQ(support::lines(launcher.err()).back(),
              "platform-sweep: process 1 of 2 ended with status 2: nothing written")
        << launcher.err();
    EXPECT_FALSE(fs::exists(table));
}

// A stop mid-sweep, to mpirun or to one process alone, ends every process with nothing
// written: the old table stays. The status is the processes' 130, or mpirun's 1 once it was
// signalled itself.
TEST_F(SweepMpi, AStopEndsEveryProcessWritingNothing) {
    SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-sweep");
    const fs::path table = folder.file("table.csv");
    struct Case {
        const char* to;
        int rank;  // -1: mpirun
        int status;
    };
    for (const Case stop : {Case{"mpirun", -1, 1}, Case{"process 2", 2, 130}}) {
        ASSERT_TRUE(support::writeFile(table, "the old table\n"));
        support::Child launcher;
        const std::map<int, pid_t> processes =
            startLongSweep(launcher, table, {"--mca", "odls_base_sigkill_timeout", "10"});
        ASSERT_EQ(processes.size(), 3u);
        if (stop.rank < 0) {
            launcher.signal(SIGTERM);
        } else {
            ::kill(processes.at(stop.rank), SIGTERM);
        }
        const std::optional<int> status = launcher.waitExit(support::Millis(60000));
        if (!status) {
            support::killMpirun(launcher, "platform-sweep");
        }
        ASSERT_TRUE(status.has_value()) << "SIGTERM to " << stop.to << ": the sweep goes on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == stop.status)
            << "SIGTERM to " << stop.to << ": " << support::describeStatus(status) << "\n"
            << launcher.err();
        EXPECT_EQ(launcher.err(), "platform-sweep: interrupted; nothing written\n") << stop.to;
        EXPECT_EQ(support::readFile(table), "the old table\n") << stop.to;
        EXPECT_EQ(support::namesIn(folder.path), std::vector<std::string>{"table.csv"});
    }
}

// A process killed mid-sweep ends the whole sweep at once with one line naming it, a status
// that is not 0 and the old table left.
TEST_F(SweepMpi, AKilledProcessEndsTheSweepNamingIt) {
    SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-sweep");
    const fs::path table = folder.file("table.csv");
    ASSERT_TRUE(support::writeFile(table, "the old table\n"));
    support::Child launcher;
    const std::map<int, pid_t> processes = startLongSweep(launcher, table);
    ASSERT_EQ(processes.size(), 3u);
    ::kill(processes.at(1), SIGKILL);
    const std::optional<int> status = launcher.waitExit(support::Millis(30000));
    if (!status) {
        support::killMpirun(launcher, "platform-sweep");
    }
    ASSERT_TRUE(status.has_value()) << "the sweep hangs after a process was killed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << launcher.err();
    const std::vector<std::string> said =
        support::linesStartingWith(launcher.err(), "platform-sweep: process ");
    ASSERT_EQ(said.size(), 1u) << launcher.err();
    EXPECT_EQ(
        said[0].rfind(
            "platform-sweep: process 1 of 3 (pid " + std::to_string(processes.at(1)) + " on ", 0),
        0u)
        << said[0];
    EXPECT_NE(said[0].find(") died: the run cannot go on without it"), std::string::npos)
        << said[0];
    EXPECT_EQ(support::readFile(table), "the old table\n");
}

// On a terminal the first process shows the progress of them all: the units done over every
// process, of every row's, and clears it at the end.
TEST_F(SweepMpi, TheFirstProcessShowsTheProgressOfAllOnATerminal) {
    SKIP_WITHOUT_MPI(TESTS_HAVE_MPI, "platform-sweep");
    const std::string table = folder.file("table.csv").string();
    std::vector<std::string> argv = support::mpirunCommand(TESTS_MPIRUN, 4, true, SWEEP_BINARY);
    argv.insert(argv.end(),
                {"--vary", "gravity=600..1200:100", "--goal", "touch 2", "--goal", "posX >= 300",
                 "--max-frames", "60", "--threads", "1", "--out", table});
    const support::TerminalRun run = support::runOnTerminal(argv, support::kMpirunAsRoot);
    const std::string& shown = run.shown;
    EXPECT_EQ(run.status, 0) << shown;
    // 7 rows of 2 goals, spread 2, 2, 2 and 1 over the processes.
    const std::size_t line = shown.find("\rplatform-sweep: ");
    ASSERT_NE(line, std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 14 done, now gravity=", line), std::string::npos) << shown;
    EXPECT_EQ(shown.find(" of 4 done"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    EXPECT_EQ(support::lines(support::readFile(table)).size(), 8u);
}

}  // namespace
