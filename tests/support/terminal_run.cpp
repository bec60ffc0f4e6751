/*
 * Runs a program in a child process whose standard streams are a new pseudo-terminal, and collects
 * what it prints. Standard output and standard error therefore arrive mixed in one string. The
 * parent reads to the end before it waits, because a child with much to print would block on a
 * full terminal.
 */
#include "terminal_run.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace support {

TerminalRun runOnTerminal(std::vector<std::string> argv, const std::vector<EnvChange>& env) {
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    // execv finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        return TerminalRun{-1, std::string()};
    }
    if (pid == 0) {
        for (const EnvChange& change : env) {
            if (change.value) {
                setenv(change.name.c_str(), change.value->c_str(), 1);
            } else {
                unsetenv(change.name.c_str());
            }
        }
        execv(pointers[0], pointers.data());
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the caller sees status 127.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    ssize_t got = 0;
    // The read fails with EIO once the program has ended and the terminal has no writer.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        shown.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close(terminal);
    int status = 0;
    // A program ended by a signal has no exit status, so it gives -1 along with what it showed
    // until then.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return TerminalRun{-1, shown};
    }
    return TerminalRun{WEXITSTATUS(status), shown};
}

}  // namespace support
