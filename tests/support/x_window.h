#pragma once

// A program's top-level windows on an X server, found by title, measured and read back.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include "picture.h"
#include "wait.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace support {

// The top-level windows with this title (WM_NAME or _NET_WM_NAME).
std::vector<Window> windowsTitled(Display* display, const std::string& title);

struct WindowSize {
    int width;
    int height;
    bool viewable;
};
std::optional<WindowSize> windowSize(Display* display, Window window);

// The window's pixels, opaque; nullopt while it is not viewable or has gone.
std::optional<Picture> capture(Display* display, Window window);

// The one window titled `title` once `ready` holds for it (by default: once it is viewable);
// nullopt when there is not exactly one such window ready within `timeout`.
template <typename Ready>
std::optional<Window> waitForWindow(Display* display, const std::string& title, Millis timeout,
                                    Ready&& ready) {
    std::optional<Window> found;
    pollUntil(timeout, [&] {
        const std::vector<Window> titled = windowsTitled(display, title);
        if (titled.size() == 1 && ready(titled[0])) {
            found = titled[0];
        }
        return found.has_value();
    });
    return found;
}

inline std::optional<Window> waitForWindow(Display* display, const std::string& title,
                                           Millis timeout) {
    return waitForWindow(display, title, timeout, [display](Window window) {
        const std::optional<WindowSize> size = windowSize(display, window);
        return size && size->viewable;
    });
}

}  // namespace support
