/*
 * Starts an Xvfb process, learns its display number through a pipe and opens an Xlib connection to
 * it. The error handler set on the way stores the latest X error in one variable shared by the
 * whole process, which the clear and last functions reset and read. Stopping closes the connection
 * before the server.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace support {

constexpr Millis kXStartTimeout{10000};  // milliseconds for Xvfb to report its display
constexpr int kPassedFd = 3;             // the descriptor Xvfb writes its display number to

namespace {

int recordedXError = 0;

// Errors arrive asynchronously, so a caller clears the code, makes its request, and reads the code
// only after a reply or an XSync. A later error overwrites an earlier one.
int recordXError(Display* /*display*/, XErrorEvent* event) {
    recordedXError = event->error_code;
    return 0;
}

}  // namespace

void clearXError() {
    recordedXError = 0;
}

int lastXError() {
    return recordedXError;
}

XServer::~XServer() {
    stop();
}

bool XServer::start(std::string* error, const std::string& screen) {
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    const bool spawned = process_.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(kPassedFd),
                                         "-screen", "0", screen, "-nolisten", "tcp"},
                                        {}, "/", displayPipe[1]);
    // The parent gives up its write end so that the read below sees the end of the pipe if Xvfb
    // exits without reporting.
    close(displayPipe[1]);
    if (!spawned) {
        close(displayPipe[0]);
        *error = "cannot start /usr/bin/Xvfb";
        return false;
    }
    // Xvfb writes the display number and a line end once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + kXStartTimeout;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd request{displayPipe[0], POLLIN, 0};
        // Waits one poll interval at most, so the deadline is looked at again even while nothing
        // arrives.
        if (poll(&request, 1, static_cast<int>(kPollInterval.count())) > 0) {
            char buffer[32];
            const ssize_t n = read(displayPipe[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            // The number may come in pieces, so the loop goes on until the line end: "99\n"
            // becomes the name ":99".
            number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(displayPipe[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb reported no display: " + process_.err();
        return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    // Set before connecting; Xlib keeps one such handler for the whole process, not one per
    // display.
    XSetErrorHandler(recordXError);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) {
        *error = "cannot open display " + name_;
        return false;
    }
    return true;
}

void XServer::stop() {
    // Xlib ends the process when it uses a connection whose server has gone, so the connection
    // closes first. Resetting the pointer keeps a second stop(), such as the destructor's, from
    // closing it twice.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    process_.stop();
}

}  // namespace support
