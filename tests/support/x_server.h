#pragma once

// A private X server per test: Xvfb on a display number it picks itself, so that tests run
// side by side, with one Xlib connection to it.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include "child.h"

#include <X11/Xlib.h>

#include <string>

namespace support {

class XServer {
  public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // Starts Xvfb with one screen, width x height x depth, and connects to it.
    bool start(std::string* error, const std::string& screen = "1024x768x24");
    void stop();
    Display* display() const { return display_; }
    // The display's name, ":N".
    const std::string& name() const { return name_; }
    // The environment change that puts a child on this server.
    EnvChange displayVariable() const { return {"DISPLAY", name_}; }

  private:
    Child process_;
    Display* display_ = nullptr;
    std::string name_;
};

// Xlib's default error handler ends the process; the server's connection records the error
// code instead, for the calls that want to see a failure.
void clearXError();
int lastXError();

}  // namespace support
