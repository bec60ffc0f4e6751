/*
 * Plays a user's and a window manager's part towards a window. Pointer moves and focus are
 * ordinary Xlib requests, buttons and keys are XTEST events, which carry no window: they land
 * wherever pointer and focus are, so those must be set first. XSync is used where the server must
 * have handled a step before the next one, XFlush where sending is enough.
 */
#include "x_input.h"

#include "x_window.h"

#include <X11/extensions/XTest.h>

#include <cstring>
#include <optional>
#include <thread>

namespace support {

void focus(Display* display, Window window) {
    const std::optional<WindowSize> size = windowSize(display, window);
    // Without a size the pointer stays where it is, but the focus request is still made.
    if (size) {
        XWarpPointer(display, None, window, 0, 0, 0, 0, size->width / 2, size->height / 2);
    }
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Call focus() first, as the key goes to the window that has the focus. A press lasts until a
// second call with `down` false.
void setKey(Display* display, unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

void click(Display* display, Window window, int x, int y) {
    constexpr unsigned int kLeftButton = 1;
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    XTestFakeButtonEvent(display, kLeftButton, True, CurrentTime);
    XTestFakeButtonEvent(display, kLeftButton, False, CurrentTime);
    XFlush(display);
}

void drag(Display* display, Window window, int fromX, int fromY, int toX, int toY, int steps,
          std::chrono::milliseconds pause) {
    constexpr unsigned int kLeftButton = 1;
    XWarpPointer(display, None, window, 0, 0, 0, 0, fromX, fromY);
    XSync(display, False);
    XTestFakeButtonEvent(display, kLeftButton, True, CurrentTime);
    XSync(display, False);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the steps even and ends exactly on the target: from 10
        // to 50 in 8 steps gives 15, 20 and so on up to 50. With no steps, the button is released
        // where it was pressed.
        XWarpPointer(display, None, window, 0, 0, 0, 0, fromX + (toX - fromX) * i / steps,
                     fromY + (toY - fromY) * i / steps);
        XSync(display, False);
        std::this_thread::sleep_for(pause);
    }
    XTestFakeButtonEvent(display, kLeftButton, False, CurrentTime);
    XFlush(display);
}

void sendCloseRequests(Display* display, Window window, int count) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    for (int i = 0; i < count; ++i) {
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events it selected.
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    XFlush(display);
}

}  // namespace support
