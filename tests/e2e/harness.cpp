/*
 * Runs the game in a private Xvfb, captures its window pixel by pixel and compares the shots with
 * scenes built in memory. A child's output goes through non-blocking pipes into strings whenever
 * its state or output is asked for, and its exit status is kept once reaped. The X server must be
 * up before the game starts, and the window must be found before a screenshot gives anything. X
 * errors land in one shared variable, which the capture code clears before a request and reads
 * after it. Teardown ends the game first, then the server.
 */
#include "harness.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace e2e {

constexpr Millis kGracePeriod{3000};      // milliseconds a stopped child gets before SIGKILL
constexpr Millis kXStartTimeout{10000};   // milliseconds for Xvfb to report its display
constexpr int kPassedFd = 3;              // the descriptor a child receives `passFd` as
constexpr std::size_t kReadChunk = 4096;  // bytes
constexpr std::uint32_t kBackground = rgb(0, 0, 100);  // both screens' top-left pixel
constexpr int kChildSetupFailed = 127;                 // exit status of a child that could not exec

namespace {

// Copies the inherited environment without the names in `changes`, then appends those changes that
// have a value. A change without one therefore unsets its variable: {"SDL_VIDEODRIVER", nullopt}
// drops the inherited entry and adds nothing.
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

// The result points into `strings`, so that vector must outlive it and stay unmodified. The
// closing null is how execve finds the end of the list.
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
        // EAGAIN means the pipe is empty but still open, and EINTR leaves the rest for the next
        // call. Other errors count as the end, so that drain closes the descriptor instead of
        // retrying it.
        return errno != EAGAIN && errno != EINTR;
    }
}

// Xlib's default handler exits the process; a test wants to see the failure instead.
int lastXError = 0;
// Xlib reports an error when it reads the server's reply, which may be well after the request.
// Callers therefore zero lastXError, make the request, wait for a round trip and then look at it.
int recordXError(Display* /*display*/, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

std::optional<std::string> textProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1024 reads at most 4096 bytes. On a type mismatch the call
    // still succeeds but reports the actual type, hence the checks on type and format below.
    const int status = XGetWindowProperty(display, window, property, 0, 1024, False, type,
                                          &actualType, &format, &count, &remaining, &data);
    std::optional<std::string> result;
    if (status == Success && data != nullptr && actualType == type && format == 8) {
        result = std::string(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}

// Counts the zero bits below the mask: 0xff00 gives 8. An empty mask would loop for ever without
// the first condition; it gives 0.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel read through `mask` to 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    // With a 5-bit mask 0xf800 the shift is 11 and max is 31, so a channel value of 31 becomes 255
    // and 16 becomes 16 * 255 / 31 = 131.
    const unsigned long max = mask >> shiftOf(mask);
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    return static_cast<std::uint32_t>(value * 255 / max);
}

std::string hexColour(std::int64_t colour) {
    char text[24];
    std::snprintf(text, sizeof text, "#%06llx", static_cast<unsigned long long>(colour));
    return text;
}

}  // namespace

// A child without a recorded status is killed and reaped here, so it neither outlives the test nor
// stays a zombie. Once the status is recorded the pid is free for reuse and must not be signalled.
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
    // Close-on-exec keeps the pipe ends out of other programs started later. A stray copy of a
    // write end would hold the pipe open and delay its end.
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
        // The death signal only covers a parent that dies after prctl. If it died between fork and
        // that call, the child has already been given a new parent and leaves by itself.
        if (getppid() != parent) {
            _exit(kChildSetupFailed);
        }
        dup2(devNull, STDIN_FILENO);
        // dup2 clears close-on-exec on the copy, so the standard streams survive execve while the
        // original pipe ends close.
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
        ::signal(SIGPIPE, SIG_DFL);
        // A blocked-signal mask is inherited through fork and execve. Without this reset, a
        // SIGTERM blocked in the test process would stay pending in the child and stop() would
        // have to wait out its grace period.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(directory.c_str()) != 0) {
            _exit(kChildSetupFailed);
        }
        execve(args[0].c_str(), argPointers.data(), envPointers.data());
        // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(kChildSetupFailed);
    }
    // The parent must drop its own write ends, or the pipes would not reach their end when the
    // child exits.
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
    // readAvailable loops until the pipe is empty, so a blocking read would hang there. The flag
    // affects just the read ends; the child still writes to an ordinary blocking pipe.
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    return true;
}

// Moves waiting output into out_ and err_, and closes each pipe at its end. A descriptor of -1
// marks a closed pipe, which waitExit uses to tell that the output is complete.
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

// Draining first keeps a talkative child from blocking on a full pipe while the test polls. The
// first call after the exit reaps the child and stores its status; later calls answer from
// status_.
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

// Polls through running(), so output is collected during the wait. The result is empty if the
// child is still alive at the timeout.
std::optional<int> Child::waitExit(Millis timeout) {
    pollUntil(timeout, [&] { return !running(); });
    if (status_) {
        // The pipes reach their end once no process holds them any more.
        pollUntil(Millis{1000}, [&] {
            // Output written just before the exit may still be in the pipes. A grandchild can hold
            // them open, so this wait is limited to one second.
            drain();
            return outFd_ < 0 && errFd_ < 0;
        });
    }
    return status_;
}

// Does nothing once the child is reaped, because its pid may by then belong to another process.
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

// Asks with SIGTERM and waits up to 3 seconds, then sends SIGKILL and waits up to 3 more for the
// status to be collected. A child that has already ended is just reaped by running().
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

// Drains first, so the text is current as of this call. The reference is to the growing buffer, so
// its contents change with later drains.
const std::string& Child::out() {
    drain();
    return out_;
}

const std::string& Child::err() {
    drain();
    return err_;
}

// Decodes a raw wait status, not an exit code: 256 reads as "exit 1" and 9 as "signal 9". An empty
// status stands for a child that has not ended.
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

// SigCgt is a hexadecimal mask of the signals with a handler, signal n at bit n - 1. SIGTERM is
// 15, so its bit is 14, or 0x4000. A process that is gone has no status file and gives false.
bool catchesSignal(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "SigCgt:") == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (sig - 1) & 1) != 0;
        }
    }
    return false;
}

std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields count from its end.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    // Skips the parenthesis and the space after it, so the first field read is number 3, the
    // process state.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            utime = std::stoull(field);
        } else if (index == 15) {
            stime = std::stoull(field);
        }
    }
    // The kernel counts in clock ticks: at 100 ticks a second, utime 200 and stime 50 give 2.5
    // seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

XServer::~XServer() {
    stop();
}

// Lets Xvfb choose a free display number and report it through a pipe, so that tests running side
// by side do not clash. On failure `error` is filled in and the result is false; stop() still ends
// a server that was started.
bool XServer::start(std::string* error) {
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    const bool spawned = process_.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(kPassedFd),
                                         "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                                        {}, "/", displayPipe[1]);
    // With the parent's write end closed, an Xvfb that exits early ends the pipe. The read below
    // then returns 0 and the loop stops without waiting for the full timeout.
    close(displayPipe[1]);
    if (!spawned) {
        close(displayPipe[0]);
        *error = "cannot start /usr/bin/Xvfb";
        return false;
    }
    // Xvfb writes the display number and a line end once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + kXStartTimeout;
    // The number may arrive in pieces, so it counts as complete only with its line end. Each poll
    // is short so that the deadline is checked between them.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd request{displayPipe[0], POLLIN, 0};
        if (poll(&request, 1, static_cast<int>(kPollInterval.count())) > 0) {
            char buffer[32];
            const ssize_t n = read(displayPipe[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(displayPipe[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb reported no display: " + process_.err();
        return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    // The handler holds for the whole process and is set before the first connection, so that no X
    // error meets the default one.
    XSetErrorHandler(recordXError);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) {
        *error = "cannot open display " + name_;
        return false;
    }
    return true;
}

// The connection closes before the server ends, because Xlib exits the process when it finds its
// server gone. A second call finds a null display and a stopped process, so the destructor may
// follow an explicit stop.
void XServer::stop() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    process_.stop();
}

bool savePng(const Image& image, const std::filesystem::path& path) {
    // SDL wants a writable buffer and the surface borrows it without copying, so this copy has to
    // live until the surface is freed. RGB888 with 4 bytes a pixel matches the 0xRRGGBB values
    // from capture.
    std::vector<std::uint32_t> pixels = image.pixels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

Expected::Expected(int width, int height, std::uint32_t fill)
    : width(width),
      height(height),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

// Clips to the scene, so sprites and rectangles may hang over an edge. at() has no such check and
// needs coordinates inside.
void Expected::set(int x, int y, std::int64_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = colour;
    }
}

std::int64_t Expected::at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

void Expected::fillRect(int x, int y, int w, int h, std::int64_t colour) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            set(column, row, colour);
        }
    }
}

// Returns the smallest box around the mismatches: pixels (10, 20) and (14, 25) alone give {10, 20,
// 5, 6}. The bounds start inverted so that the first mismatch sets all four, and maxX still at -1
// means none. `expected` must be at least as large as `actual`.
Box differingBox(const Image& actual, const Expected& expected) {
    int minX = actual.width;
    int minY = actual.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::int64_t want = expected.at(x, y);
            if (want != Expected::kAnyColour && want != actual.at(x, y)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return Box{0, 0, 0, 0};
    }
    return Box{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

std::string differences(const Image& actual, const Expected& expected) {
    // Sizes are compared first because the loops below, and differingBox, index the expected scene
    // by the actual picture's coordinates.
    if (actual.width != expected.width || actual.height != expected.height) {
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
               ", expected " + std::to_string(expected.width) + " x " +
               std::to_string(expected.height);
    }
    long count = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::int64_t want = expected.at(x, y);
            if (want != Expected::kAnyColour && want != actual.at(x, y)) {
                if (count == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            hexColour(actual.at(x, y)) + ", expected " + hexColour(want);
                }
                ++count;
            }
        }
    }
    if (count == 0) {
        return "";
    }
    const Box box = differingBox(actual, expected);
    return std::to_string(count) + " pixels differ within (" + std::to_string(box.x) + ", " +
           std::to_string(box.y) + ", " + std::to_string(box.w) + ", " + std::to_string(box.h) +
           "); first: " + first;
}

// Looks at the direct children of the root window and accepts the title in either the old or the
// UTF-8 property. A window without a property gives an empty optional, which equals no title.
std::vector<Window> windowsTitled(Display* display, const std::string& title) {
    std::vector<Window> result;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return result;
    }
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count; ++i) {
        const std::optional<std::string> wmName =
            textProperty(display, children[i], XA_WM_NAME, XA_STRING);
        const std::optional<std::string> netWmName =
            textProperty(display, children[i], netName, utf8);
        if (wmName == title || netWmName == title) {
            result.push_back(children[i]);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

std::optional<WindowSize> windowSize(Display* display, Window window) {
    XWindowAttributes attributes;
    lastXError = 0;
    // This call waits for the server's reply, so an error for a vanished window is recorded by the
    // time lastXError is read.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || lastXError != 0) {
        return std::nullopt;
    }
    return WindowSize{attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::optional<Image> capture(Display* display, Window window) {
    const std::optional<WindowSize> size = windowSize(display, window);
    // XGetImage raises an error for a window that is not viewable, so such a window counts as
    // having no picture yet.
    if (!size || !size->viewable) {
        return std::nullopt;
    }
    lastXError = 0;
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned int>(size->width),
                             static_cast<unsigned int>(size->height), AllPlanes, ZPixmap);
    // The window may disappear or change size after its size was read. The round trip brings in
    // any error from the request before the check.
    XSync(display, False);
    if (shot == nullptr || lastXError != 0) {
        if (shot != nullptr) {
            XDestroyImage(shot);
        }
        return std::nullopt;
    }
    Image image;
    image.width = size->width;
    image.height = size->height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // Each channel is scaled through the image's own masks, so the result is 0xRRGGBB
            // whatever the server's pixel layout.
            image.pixels.push_back(channel(pixel, shot->red_mask) << 16 |
                                   channel(pixel, shot->green_mask) << 8 |
                                   channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return image;
}

void sendCloseRequests(Display* display, Window window, int count) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the message a window manager sends when its close button is pressed, which SDL turns
    // into a close event.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    for (int i = 0; i < count; ++i) {
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Xlib buffers requests; without the flush they could sit in this process while the test waits
    // for the game to react.
    XFlush(display);
}

// Puts the pointer in the window's middle, (320, 240) for 640 x 480, and gives it the keyboard.
// The sync makes sure the server has handled both before the caller sends keys.
void focus(Display* display, Window window) {
    const std::optional<WindowSize> size = windowSize(display, window);
    if (size) {
        XWarpPointer(display, None, window, 0, 0, 0, 0, size->width / 2, size->height / 2);
    }
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// XTest presses physical keys, hence the translation from keysym to keycode. The event goes to
// whichever window has the focus, so focus() comes first, and a key stays down until a call with
// `down` false.
void setKey(Display* display, unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

// Keeps the top kSize rows of three frames lying side by side. Converting to RGBA8888 puts each
// pixel in one integer with alpha in the low byte, which draw and the pixel searches rely on.
bool Sprite::load(const std::filesystem::path& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        *error = IMG_GetError();
        return false;
    }
    SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    if (sheet == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    if (sheet->w < 3 * kSize || sheet->h < kSize) {
        *error = "sheet smaller than three frames";
        SDL_FreeSurface(sheet);
        return false;
    }
    rgba_.clear();
    for (int y = 0; y < kSize; ++y) {
        // Rows may be padded, so the start of each is found from the pitch in bytes, not from the
        // width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(sheet->pixels) + y * sheet->pitch);
        rgba_.insert(rgba_.end(), row, row + 3 * kSize);
    }
    SDL_FreeSurface(sheet);
    return true;
}

std::uint32_t Sprite::pixel(int frame, int x, int y) const {
    // A stored row spans all three frames. Frame 1 at (2, 1) is therefore at index 3 * kSize +
    // kSize + 2.
    return rgba_[static_cast<std::size_t>(y * 3 * kSize + frame * kSize + x)];
}

// Paints frame 0 and, with `overlay`, frame 1 on top. Opaque pixels set their colour, with the
// shift dropping alpha, and clear ones leave what is beneath. Partly transparent ones become
// kAnyColour, so the comparison does not depend on how a renderer rounds its blending.
void Sprite::draw(Expected& scene, int x, int y, bool overlay) const {
    for (int frame = 0; frame <= (overlay ? 1 : 0); ++frame) {
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                const std::uint32_t value = pixel(frame, column, row);
                const std::uint32_t alpha = value & 0xff;
                if (alpha == 0xff) {
                    scene.set(x + column, y + row, value >> 8);
                } else if (alpha != 0) {
                    scene.set(x + column, y + row, Expected::kAnyColour);
                }
            }
        }
    }
}

// Searches frame 0 for a fully opaque pixel, passing over soft edges. A frame without one gives
// kSize, one past the last row.
int Sprite::firstOpaqueRow() const {
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            if ((pixel(0, column, row) & 0xff) == 0xff) {
                return row;
            }
        }
    }
    return kSize;
}

// Counts partly transparent pixels too, unlike firstOpaqueRow, since they also change the picture
// where frame 1 is drawn.
std::vector<std::pair<int, int>> Sprite::overlayPixels() const {
    std::vector<std::pair<int, int>> result;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            if ((pixel(1, column, row) & 0xff) != 0) {
                result.emplace_back(column, row);
            }
        }
    }
    return result;
}

std::vector<EnvChange> gameEnvironment(std::vector<EnvChange> changes) {
#ifdef PLATFORM_E2E_SANITIZED
    // LeakSanitizer's exit-time scan of the game crashes now and then in its own tracer while
    // Mesa's and SDL's threads wind down, and it reports what Mesa's unloaded GL driver still
    // held. The game's code is leak-checked by the in-process tests; here ASan and UBSan stay on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept, and detect_leaks comes last so that it overrides an earlier
    // value.
    changes.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"});
#endif
    return changes;
}

std::filesystem::path gamePath() {
    return PLATFORM_GAME_PATH;
}

std::filesystem::path buildDir() {
    return gamePath().parent_path();
}

std::filesystem::path artefactRoot() {
    return PLATFORM_E2E_ARTEFACTS;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "platform-e2e-XXXXXX");
    // mkdtemp replaces the X's in place with a unique name and creates the folder. If it fails,
    // path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void GameTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would turn into nested folders.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    artefacts_ = artefactRoot() / name;
    std::error_code ignored;
    // Clears what an earlier failed run kept, so the folder holds this run's files alone.
    std::filesystem::remove_all(artefacts_, ignored);
    std::filesystem::create_directories(artefacts_);
    std::string error;
    // A failure here skips the test body, but GoogleTest still calls TearDown.
    ASSERT_TRUE(x_.start(&error)) << error;
}

void GameTest::TearDown() {
    // The game ends while its display still exists, so its saved stderr is not mixed with
    // complaints about a lost connection.
    game.kill();
    const bool failed = HasFailure();
    if (failed && game.started()) {
        std::ofstream(artefacts_ / "stdout.txt") << game.out();
        std::ofstream(artefacts_ / "stderr.txt") << game.err();
    }
    x_.stop();
    if (!failed) {
        std::error_code ignored;
        std::filesystem::remove_all(artefacts_, ignored);
    }
}

void GameTest::startGame(const std::filesystem::path& cwd) {
    // Unsetting SDL_VIDEODRIVER keeps a dummy driver chosen for other tests from leaking in; the
    // game would then open no X window.
    ASSERT_TRUE(game.start(
        {gamePath().string()},
        gameEnvironment({{"DISPLAY", x_.name()}, {"SDL_VIDEODRIVER", std::nullopt}}), cwd))
        << "cannot start " << gamePath();
}

Window GameTest::waitForWindow() {
    std::vector<Window> found;
    bool drawn = false;
    const bool shown = pollUntil(kStartTimeout, [&] {
        found = windowsTitled(display(), "Platform Test!");
        // Two matches are as unusable as none, since the shot might come from the wrong one. The
        // search simply runs again on the next poll.
        if (found.size() != 1) {
            return false;
        }
        // SDL replaces its first window with one that suits OpenGL when the renderer is
        // made, so the window counts only once the game has drawn into it.
        const std::optional<Image> image = capture(display(), found[0]);
        // A window that cannot be captured yet gives no image and counts as not drawn.
        drawn = image && image->at(0, 0) == kBackground;
        return drawn;
    });
    if (!shown) {
        ADD_FAILURE() << found.size() << " windows titled \"Platform Test!\", "
                      << (drawn ? "drawn" : "none drawn in dark blue") << "; game "
                      << describeStatus(game.waitExit(Millis{0})) << ", stderr: " << game.err();
        return 0;
    }
    window_ = found[0];
    return window_;
}

std::optional<Image> GameTest::screenshot() {
    // window_ stays 0 until waitForWindow succeeds, so an earlier call gives no picture.
    if (window_ == 0) {
        return std::nullopt;
    }
    return capture(display(), window_);
}

// The counter makes names unique and keeps them in the order taken, even when a label repeats:
// 00-start.png, then 01-start.png.
void GameTest::save(const Image& image, const std::string& label) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", saved_++);
    savePng(image, artefacts_ / (prefix + label + ".png"));
}

}  // namespace e2e
