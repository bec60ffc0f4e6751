#pragma once

// Child processes for the tests: started with a given command line, environment and folder,
// their output captured, their end waited for, and never left behind.

#include "wait.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

// One change to a child's environment: a value, or nullopt to remove the variable.
struct EnvChange {
    std::string name;
    std::optional<std::string> value;
};

// A child process with stdin on /dev/null and stdout and stderr captured through pipes. It
// gets SIGKILL when the test process dies; the destructor kills and reaps it too.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // `argv[0]` is the program's path. The child gets the test's environment with `env`
    // applied. `passFd`, when not -1, is handed to the child as its descriptor 3.
    bool start(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
               const std::filesystem::path& cwd, int passFd = -1);
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // Raw wait status once the child has ended within `timeout`.
    std::optional<int> waitExit(Millis timeout);
    void signal(int sig);
    // SIGTERM, a short grace period, then SIGKILL; always reaps.
    void stop();
    // SIGKILL, then reaps.
    void kill();
    // What the child has written so far.
    const std::string& out();
    const std::string& err();

  private:
    void drain();
    void closePipes();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::optional<int> status_;
};

// A pipe that nothing writes to: a child given its read end as descriptor 3 waits in a read of
// /dev/fd/3 for as long as it lives.
class SilentPipe {
  public:
    SilentPipe();
    ~SilentPipe();
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;
    // The descriptor to give Child::start as `passFd`, or -1 when the pipe could not be made.
    int readEnd() const { return ends_[0]; }

  private:
    int ends_[2] = {-1, -1};
};

// "exit N", "signal N" or "still running".
std::string describeStatus(std::optional<int> status);

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace support
