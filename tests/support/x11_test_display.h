#pragma once

// The X display of the tests: one way to open it, and a connection with
// helpers to create, map and focus windows and to set the properties a
// window manager and a client would set. Tests skip when DISPLAY is not set.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace kestrelon::testing {

// Opens DISPLAY. Xvfb refuses connections for a moment while it resets
// after its last client left (between two test programs), so an open that
// fails is tried again for up to three seconds.
inline Display* open_test_display() {
    if (!std::getenv("DISPLAY"))
        return nullptr;
    for (int attempt = 0; attempt < 60; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

class TestDisplay {
public:
    TestDisplay() : display_(open_test_display()) {}
    ~TestDisplay() {
        if (display_)
            XCloseDisplay(display_);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    // A mapped top-level window (or a child of `parent`), waited for until
    // the server has mapped it.
    Window create_window(Window parent = None, long event_mask = 0) {
        const bool top_level = parent == None;
        const Window window =
            XCreateSimpleWindow(display_, top_level ? root() : parent, 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display_, window, event_mask | StructureNotifyMask);
        XMapWindow(display_, window);
        XEvent event;
        do {
            XWindowEvent(display_, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
        return window;
    }

    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    void set_bytes(Window window, const char* name, const char* type, const std::string& bytes) {
        XChangeProperty(display_, window, atom(name), atom(type), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XSync(display_, False);
    }

    void set_cardinal(Window window, const char* name, Atom type, unsigned long value) {
        long data = static_cast<long>(value);
        XChangeProperty(display_, window, atom(name), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&data), 1);
        XSync(display_, False);
    }

    // Sets or removes the root's _NET_ACTIVE_WINDOW, as a window manager would.
    void set_active_window(std::optional<Window> window) {
        if (window)
            set_cardinal(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, *window);
        else
            XDeleteProperty(display_, root(), atom("_NET_ACTIVE_WINDOW"));
        XSync(display_, False);
    }

private:
    Display* display_;
};

} // namespace kestrelon::testing
