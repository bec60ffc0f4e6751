/*
 * Finds windows by title and reads their size and pixels over an Xlib connection. Errors are
 * noticed through the recorded X error code, so the handler that XServer::start installs must be
 * in place; with Xlib's default one, a window that vanishes midway would end the test process.
 * Capturing asks for the size first and then converts the server's pixel layout to opaque
 * ARGB8888.
 */
#include "x_window.h"

#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace support {

constexpr long kTitleLength = 1024;             // 32-bit units of a title read at most
constexpr std::uint32_t kOpaque = 0xFF000000u;  // the alpha of every captured pixel

namespace {

// Gives nothing unless the property exists with the wanted type and 8-bit items. The length limit
// counts four bytes per unit, so a title is cut after 4096 bytes.
std::optional<std::string> textProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, kTitleLength, False, type,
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

// Counts the zero bits below the mask: 0xFF00 gives 8. The test for zero keeps an empty mask from
// looping forever.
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
    const unsigned long max = mask >> shiftOf(mask);
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    // Scales by the channel's own maximum: with mask 0xF800 the maximum is 31, so 31 becomes 255
    // and 16 becomes 131, rounded down.
    return static_cast<std::uint32_t>(value * 255 / max);
}

}  // namespace

// Looks only at direct children of the root window, so a window placed inside another one, as some
// window managers do, is not found.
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
        // Either property may carry the title; one that is absent compares unequal even to an
        // empty title.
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
    // Clears an error left by an earlier call, which would otherwise make this one look failed.
    // The request waits for its reply, so its own error is recorded by the time it returns.
    clearXError();
    if (XGetWindowAttributes(display, window, &attributes) == 0 || lastXError() != 0) {
        return std::nullopt;
    }
    return WindowSize{attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::optional<Picture> capture(Display* display, Window window) {
    const std::optional<WindowSize> size = windowSize(display, window);
    // XGetImage fails on a window that is not viewable, so such a window is turned away before
    // asking.
    if (!size || !size->viewable) {
        return std::nullopt;
    }
    clearXError();
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned int>(size->width),
                             static_cast<unsigned int>(size->height), AllPlanes, ZPixmap);
    XSync(display, False);
    // The window can still change or vanish after its size was read; a recorded error then
    // discards the image, which has to be freed even so.
    if (shot == nullptr || lastXError() != 0) {
        if (shot != nullptr) {
            XDestroyImage(shot);
        }
        return std::nullopt;
    }
    Picture picture(size->width, size->height, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            picture.set(x, y,
                        kOpaque | channel(pixel, shot->red_mask) << 16 |
                            channel(pixel, shot->green_mask) << 8 |
                            channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return picture;
}

}  // namespace support
