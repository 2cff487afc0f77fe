#pragma once

// A real X window for tests: it takes the keyboard focus, puts the pointer
// over itself (wheel clicks go to the window under the pointer) and records
// the key and button events it receives as readable lines, e.g.
// "KeyPress c [Control]" or "ButtonPress 4 []". The modifier list is the
// state before the event, as X reports it. Like a real client it reads its
// events as they come, on a thread of its own, and looks each keysym up at
// once in the server's current keyboard map (Xlib's cached map lags behind
// quickly changing spare keycodes); queries go through a second connection.

#include "tests/support/x11_test_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status // Xlib's macro; ours is kestrelon::Status

#include <sys/select.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrelon::test_support {

class X11TestWindow {
public:
    using Clock = std::chrono::steady_clock;

    // Null when there is no display (the caller skips or fails).
    static std::unique_ptr<X11TestWindow> open() {
        Display* display = testing::open_test_display();
        if (display == nullptr)
            return nullptr;
        auto window = std::unique_ptr<X11TestWindow>(new X11TestWindow(display));
        window->query_display_ = testing::open_test_display();
        window->map_and_focus();
        window->reader_ = std::thread([raw = window.get()] { raw->read_events(); });
        return window;
    }

    ~X11TestWindow() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        reader_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
        XCloseDisplay(query_display_);
    }

    // Waits up to `limit` for a first event, then keeps collecting until no
    // event has come for `quiet`; returns the lines and forgets them.
    std::vector<std::string>
    collect(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
            std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return !lines_.empty(); });
        std::size_t seen = lines_.size();
        while (seen > 0 && arrived_.wait_for(lock, quiet, [&] { return lines_.size() > seen; }))
            seen = lines_.size();
        return std::exchange(lines_, {});
    }

    // Waits up to `limit` until `count` lines have arrived (not forgetting them).
    bool wait_for_lines(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return lines_.size() >= count; });
    }

    // The keycode the server maps to `keysym` now (0 if none), read afresh.
    KeyCode server_keycode_of(KeySym keysym) {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(query_display_, &min_keycode, &max_keycode);
        int per_keycode = 0;
        KeySym* map = XGetKeyboardMapping(query_display_, static_cast<KeyCode>(min_keycode),
                                          max_keycode - min_keycode + 1, &per_keycode);
        KeyCode found = 0;
        for (int i = 0; i < (max_keycode - min_keycode + 1) * per_keycode && found == 0; ++i) {
            if (map[i] == keysym)
                found = static_cast<KeyCode>(min_keycode + i / per_keycode);
        }
        XFree(map);
        return found;
    }

    // Keycodes carrying no keysym at all, read afresh.
    int spare_keycode_count() {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(query_display_, &min_keycode, &max_keycode);
        int per_keycode = 0;
        int count = max_keycode - min_keycode + 1;
        KeySym* map = XGetKeyboardMapping(query_display_, static_cast<KeyCode>(min_keycode), count,
                                          &per_keycode);
        int spare = 0;
        for (int keycode = 0; keycode < count; ++keycode) {
            bool empty = true;
            for (int level = 0; level < per_keycode; ++level)
                empty = empty && map[keycode * per_keycode + level] == NoSymbol;
            spare += empty ? 1 : 0;
        }
        XFree(map);
        return spare;
    }

    void pointer_position(int& x, int& y) {
        Window root = 0;
        Window child = 0;
        int window_x = 0;
        int window_y = 0;
        unsigned mask = 0;
        XQueryPointer(query_display_, DefaultRootWindow(query_display_), &root, &child, &x, &y,
                      &window_x, &window_y, &mask);
    }

private:
    explicit X11TestWindow(Display* display) : display_(display) {}

    void map_and_focus() {
        window_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0, 0, 0);
        XSelectInput(display_, window_,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         StructureNotifyMask | FocusChangeMask);
        XMapRaised(display_, window_);
        XEvent event;
        do {
            XNextEvent(display_, &event);
        } while (event.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XWarpPointer(display_, None, window_, 0, 0, 0, 0, 200, 150);
        XSync(display_, False);
        while (next_line(Clock::now() + std::chrono::milliseconds(50)))
            ;
    }

    void read_events() {
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
            }
            if (auto line = next_line(Clock::now() + std::chrono::milliseconds(10))) {
                std::lock_guard lock(mutex_);
                lines_.push_back(*line);
                arrived_.notify_all();
            }
        }
    }

    bool wait_readable(Clock::time_point deadline) {
        if (XPending(display_) > 0)
            return true;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        int fd = ConnectionNumber(display_);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{static_cast<time_t>(left.count() / 1000000),
                        static_cast<suseconds_t>(left.count() % 1000000)};
        return select(fd + 1, &readable, nullptr, nullptr, &timeout) > 0 || XPending(display_) > 0;
    }

    std::optional<std::string> next_line(Clock::time_point deadline) {
        while (wait_readable(deadline)) {
            if (XPending(display_) == 0)
                continue;
            XEvent event;
            XNextEvent(display_, &event);
            if (auto line = describe(event))
                return line;
        }
        return std::nullopt;
    }

    static std::string modifiers(unsigned state) {
        std::string text;
        const std::pair<unsigned, const char*> names[] = {
            {ShiftMask, "Shift"}, {ControlMask, "Control"}, {Mod1Mask, "Mod1"}, {Mod4Mask, "Mod4"}};
        for (auto [mask, name] : names) {
            if (state & mask)
                text += text.empty() ? name : std::string("+") + name;
        }
        return "[" + text + "]";
    }

    KeySym server_keysym(KeyCode keycode) {
        int per_keycode = 0;
        KeySym* map = XGetKeyboardMapping(display_, keycode, 1, &per_keycode);
        KeySym keysym = map != nullptr && per_keycode > 0 ? map[0] : NoSymbol;
        XFree(map);
        return keysym;
    }

    std::optional<std::string> describe(XEvent& event) {
        switch (event.type) {
        case KeyPress:
        case KeyRelease: {
            KeySym keysym = server_keysym(static_cast<KeyCode>(event.xkey.keycode));
            const char* name = XKeysymToString(keysym);
            return std::string(event.type == KeyPress ? "KeyPress " : "KeyRelease ") +
                   (name != nullptr ? name : "NoSymbol") + " " + modifiers(event.xkey.state);
        }
        case ButtonPress:
        case ButtonRelease:
            return std::string(event.type == ButtonPress ? "ButtonPress " : "ButtonRelease ") +
                   std::to_string(event.xbutton.button) + " " + modifiers(event.xbutton.state);
        default:
            return std::nullopt;
        }
    }

    Display* display_;
    Display* query_display_ = nullptr;
    Window window_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool stopping_ = false;
};

} // namespace kestrelon::test_support
