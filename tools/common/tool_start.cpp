#include "common/tool_start.h"

#include "common/exit_status.h"
#include "common/failure.h"
#include "common/input_file.h"
#include "common/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <new>

namespace {

bool holdStandardError() {
    if (isOpen(STDERR_FILENO)) {
        return true;
    }
    const int fd = open("/dev/null", O_WRONLY);
    if (fd < 0) {
        return false;
    }
    if (fd != STDERR_FILENO) {
        const bool held = dup2(fd, STDERR_FILENO) == STDERR_FILENO;
        close(fd);
        return held;
    }
    return true;
}

}  // namespace

int runTool(const char* programName, int (*body)(int argc, char** argv), int argc, char** argv) {
    catchStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    setProgramName(programName);
    if (!holdStandardError()) {
        return kExitFailure;
    }
    try {
        return body(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(kExitFailure, "out of memory");
    }
}
