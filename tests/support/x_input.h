#pragma once

// Input to a window as a user and a window manager give it: keys, clicks and drags through
// XTEST, and close requests as WM_DELETE_WINDOW client messages.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>

namespace support {

// Keyboard focus and pointer on the window, so that XTEST key presses reach it.
void focus(Display* display, Window window);

// Presses (`down`) or releases the key with this keysym (XK_Right, XK_space, ...).
void setKey(Display* display, unsigned long keysym, bool down);

// The pointer to (x, y) in the window, and a click of the left button there.
void click(Display* display, Window window, int x, int y);

// A drag with the left button: pressed at (fromX, fromY), moved in `steps` even steps to
// (toX, toY), `pause` after each, as a hand moves it, and released there, in the window's
// coordinates.
void drag(Display* display, Window window, int fromX, int fromY, int toX, int toY, int steps = 8,
          std::chrono::milliseconds pause = std::chrono::milliseconds{0});

// WM_DELETE_WINDOW in a WM_PROTOCOLS client message, as a window manager sends it.
// `count` of them go out in one flush, so the program receives them together.
void sendCloseRequests(Display* display, Window window, int count = 1);

}  // namespace support
