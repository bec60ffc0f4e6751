#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace support {

constexpr Millis kGracePeriod{3000};      // milliseconds a stopped child gets before SIGKILL
constexpr Millis kPipeEndTimeout{1000};   // milliseconds for an ended child's pipes to close
constexpr int kPassedFd = 3;              // the descriptor a child receives `passFd` as
constexpr std::size_t kReadChunk = 4096;  // bytes
constexpr int kChildSetupFailed = 127;    // exit status of a child that could not exec

namespace {

std::vector<std::string> buildEnvironment(const std::vector<EnvChange>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const EnvChange& change : changes) {
            replaced = replaced || change.name == name;
        }
        if (!replaced) {
            result.push_back(text);
        }
    }
    for (const EnvChange& change : changes) {
        if (change.value) {
            result.push_back(change.name + "=" + *change.value);
        }
    }
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Reads what is available without blocking; says whether the pipe reached its end.
bool readAvailable(int fd, std::string& into) {
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            return true;
        }
        return errno != EAGAIN && errno != EINTR;
    }
}

}  // namespace

Child::~Child() {
    if (started() && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    closePipes();
}

bool Child::start(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
                  const std::filesystem::path& cwd, int passFd) {
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Everything the child needs is made before fork: after it, the child only calls
    // async-signal-safe functions.
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = buildEnvironment(env);
    std::vector<char*> argPointers = pointers(args);
    std::vector<char*> envPointers = pointers(environment);
    const std::string directory = cwd.string();
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // A test process that dies, killed by CTest's timeout say, takes its children along.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(kChildSetupFailed);
        }
        dup2(devNull, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        if (passFd >= 0) {
            // dup2 onto itself would keep close-on-exec.
            if (passFd == kPassedFd) {
                fcntl(kPassedFd, F_SETFD, 0);
            } else {
                dup2(passFd, kPassedFd);
            }
        }
        // A non-interactive shell may have left SIGINT ignored; the child starts with defaults.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(directory.c_str()) != 0) {
            _exit(kChildSetupFailed);
        }
        execve(args[0].c_str(), argPointers.data(), envPointers.data());
        _exit(kChildSetupFailed);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (devNull >= 0) {
        close(devNull);
    }
    if (pid_ < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return false;
    }
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    return true;
}

void Child::drain() {
    if (outFd_ >= 0 && readAvailable(outFd_, out_)) {
        close(outFd_);
        outFd_ = -1;
    }
    if (errFd_ >= 0 && readAvailable(errFd_, err_)) {
        close(errFd_);
        errFd_ = -1;
    }
}

void Child::closePipes() {
    if (outFd_ >= 0) {
        close(outFd_);
        outFd_ = -1;
    }
    if (errFd_ >= 0) {
        close(errFd_);
        errFd_ = -1;
    }
}

bool Child::running() {
    drain();
    if (!started() || status_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> Child::waitExit(Millis timeout) {
    pollUntil(timeout, [&] { return !running(); });
    if (status_) {
        // The pipes reach their end once no process holds them any more.
        pollUntil(kPipeEndTimeout, [&] {
            drain();
            return outFd_ < 0 && errFd_ < 0;
        });
    }
    return status_;
}

void Child::signal(int sig) {
    if (started() && !status_) {
        ::kill(pid_, sig);
    }
}

void Child::kill() {
    if (running()) {
        signal(SIGKILL);
        waitExit(kGracePeriod);
    }
}

void Child::stop() {
    if (!running()) {
        return;
    }
    signal(SIGTERM);
    if (!waitExit(kGracePeriod)) {
        signal(SIGKILL);
        waitExit(kGracePeriod);
    }
}

const std::string& Child::out() {
    drain();
    return out_;
}

const std::string& Child::err() {
    drain();
    return err_;
}

SilentPipe::SilentPipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) {
        ends_[0] = -1;
        ends_[1] = -1;
    }
}

SilentPipe::~SilentPipe() {
    for (const int end : ends_) {
        if (end >= 0) {
            close(end);
        }
    }
}

std::string describeStatus(std::optional<int> status) {
    if (!status) {
        return "still running";
    }
    if (WIFEXITED(*status)) {
        return "exit " + std::to_string(WEXITSTATUS(*status));
    }
    if (WIFSIGNALED(*status)) {
        return "signal " + std::to_string(WTERMSIG(*status));
    }
    return "status " + std::to_string(*status);
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> result;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            result.push_back(line);
        }
    }
    return result;
}

}  // namespace support
