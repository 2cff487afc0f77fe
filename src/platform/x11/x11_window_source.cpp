#include "platform/x11/x11_window_source.h"

#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/window/foreground_title.h"
#include "platform/posix/process_executable.h"
#include "platform/posix/unique_fd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrelon {
namespace {

// Protocol errors (a window that vanished between two requests) must not
// end the process, which is what Xlib's default handler does. The handler is
// process-wide: errors of other connections go on to the previous handler.
std::mutex g_handler_mutex;
std::vector<Display*> g_quiet_displays;
XErrorHandler g_previous_handler = nullptr;

bool is_quiet(Display* display) {
    std::lock_guard lock(g_handler_mutex);
    return std::find(g_quiet_displays.begin(), g_quiet_displays.end(), display) !=
           g_quiet_displays.end();
}

int quiet_error_handler(Display* display, XErrorEvent* event) {
    if (is_quiet(display))
        return 0;
    if (g_previous_handler)
        return g_previous_handler(display, event);
    return 0;
}

void install_quiet_handler(Display* display) {
    std::lock_guard lock(g_handler_mutex);
    g_quiet_displays.push_back(display);
    XErrorHandler previous = XSetErrorHandler(quiet_error_handler);
    if (previous != quiet_error_handler)
        g_previous_handler = previous;
}

void remove_quiet_handler(Display* display) {
    std::lock_guard lock(g_handler_mutex);
    std::erase(g_quiet_displays, display);
}

// One property's raw value.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes; // format 32 items are longs, as Xlib returns them
    unsigned long items = 0;
};

std::optional<Property> read_property(Display* display, Window window, Atom name, Atom type) {
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // 64 KiB of 32-bit units is far more than any title or id needs.
    const int status = XGetWindowProperty(display, window, name, 0, 16384, False, type,
                                          &actual_type, &actual_format, &items, &remaining, &data);
    if (status != Success || actual_type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    Property property;
    property.type = actual_type;
    property.format = actual_format;
    property.items = items;
    const std::size_t unit = actual_format == 32 ? sizeof(long) : actual_format / 8;
    if (data) {
        property.bytes.assign(data, data + items * unit);
        XFree(data);
    }
    return property;
}

std::optional<unsigned long> read_cardinal(Display* display, Window window, Atom name, Atom type) {
    auto property = read_property(display, window, name, type);
    if (!property || property->format != 32 || property->items < 1)
        return std::nullopt;
    unsigned long value = 0;
    std::memcpy(&value, property->bytes.data(), sizeof value);
    return value;
}

std::string latin1_to_utf8(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (unsigned char byte : bytes)
        append_utf8(text, byte);
    return text;
}

// The top-level window (a child of the root) that holds `window`.
Window top_level_of(Display* display, Window window) {
    Window root = None;
    for (;;) {
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

// Below a window manager's frame, the client window is the one that carries
// WM_STATE (the rule of XmuClientWindow).
Window client_window_of(Display* display, Window frame, Atom wm_state, int depth = 0) {
    if (read_property(display, frame, wm_state, AnyPropertyType))
        return frame;
    if (depth > 4)
        return None;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i)
        found = client_window_of(display, children[i], wm_state, depth + 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace

struct X11WindowSource::Connection {
    Display* display = nullptr;
    Atom net_active_window = None;
    Atom net_wm_name = None;
    Atom net_wm_pid = None;
    Atom utf8_string = None;
    Atom wm_state = None;

    ~Connection() {
        if (!display)
            return;
        XCloseDisplay(display);
        remove_quiet_handler(display);
    }

    bool open() {
        if (display)
            return true;
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        install_quiet_handler(display);
        net_active_window = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
        net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
        utf8_string = XInternAtom(display, "UTF8_STRING", False);
        wm_state = XInternAtom(display, "WM_STATE", False);
        return true;
    }

    Window active_window() {
        const Window root = DefaultRootWindow(display);
        if (auto active = read_cardinal(display, root, net_active_window, XA_WINDOW);
            active && *active != None)
            return *active;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root)
            return None;
        const Window top = top_level_of(display, focus);
        const Window client = client_window_of(display, top, wm_state);
        return client != None ? client : top;
    }

    std::string title_of(Window window) {
        std::string title;
        if (auto name = read_property(display, window, net_wm_name, utf8_string);
            name && name->format == 8) {
            title.assign(name->bytes.begin(), name->bytes.end());
        } else if (auto legacy = read_property(display, window, XA_WM_NAME, AnyPropertyType);
                   legacy && legacy->format == 8) {
            // STRING is Latin-1; UTF8_STRING and anything else are taken as UTF-8.
            title = legacy->type == XA_STRING
                        ? latin1_to_utf8(legacy->bytes)
                        : std::string(legacy->bytes.begin(), legacy->bytes.end());
        }
        return foreground_title(title);
    }

    std::optional<ForegroundWindow> foreground_window() {
        const Window window = active_window();
        if (window == None)
            return std::nullopt;
        ForegroundWindow result;
        result.title = title_of(window);
        result.window_id = window;
        if (auto pid = read_cardinal(display, window, net_wm_pid, XA_CARDINAL)) {
            result.executable_name = executable_name_of(*pid);
            result.pid = *pid;
        }
        return result;
    }
};

// The watch's thread reads events from a connection of its own; the
// windows it listens to follow the focus: the root always, the input
// focus's window (to learn when the focus leaves it or it goes away) and
// the foreground window (for its title).
class X11WindowSource::Watch final : public FocusWatch {
public:
    Watch(std::unique_ptr<Connection> connection, UniqueFd stop, FocusChangeHandler on_change)
        : connection_(std::move(connection)), stop_(std::move(stop)),
          on_change_(std::move(on_change)) {
        Display* display = connection_->display;
        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | FocusChangeMask);
        follow_focus();
        XFlush(display);
        thread_ = std::thread([this] { run(); });
    }

    ~Watch() override {
        const std::uint64_t one = 1;
        (void)!::write(stop_.get(), &one, sizeof one);
        thread_.join();
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    void run() {
        Display* display = connection_->display;
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        for (;;) {
            if (XPending(display) == 0) {
                waits[0].revents = waits[1].revents = 0;
                if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                    return;
                if (waits[1].revents != 0)
                    return;
                if (waits[0].revents & (POLLERR | POLLHUP))
                    return; // the display went away
            }
            bool changed = false;
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                changed = concerns_focus(event) || changed;
            }
            if (changed) {
                follow_focus();
                on_change_();
            }
        }
    }

    bool concerns_focus(const XEvent& event) const {
        switch (event.type) {
        case PropertyNotify: {
            const Atom name = event.xproperty.atom;
            if (event.xproperty.window == DefaultRootWindow(connection_->display))
                return name == connection_->net_active_window;
            return name == connection_->net_wm_name || name == XA_WM_NAME;
        }
        case FocusIn:
        case FocusOut:
        case DestroyNotify:
        case UnmapNotify:
            return true;
        default:
            return false;
        }
    }

    // Moves the per-window listening to the windows that now hold the
    // focus. Selecting on a window that has just vanished is an error the
    // quiet handler swallows.
    void follow_focus() {
        Display* display = connection_->display;
        const Window root = DefaultRootWindow(display);
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == PointerRoot || focus == root)
            focus = None;
        const Window active = connection_->active_window();
        listen(focused_, focus, FocusChangeMask | StructureNotifyMask);
        listen(titled_, active, PropertyChangeMask);
        XFlush(display);
    }

    void listen(Window& current, Window next, long mask) {
        if (current == next)
            return;
        Display* display = connection_->display;
        const auto mask_of = [&](Window window) {
            long total = 0;
            if (window == focused_)
                total |= FocusChangeMask | StructureNotifyMask;
            if (window == titled_)
                total |= PropertyChangeMask;
            return total;
        };
        const Window previous = current;
        current = next;
        if (previous != None)
            XSelectInput(display, previous, mask_of(previous));
        if (next != None)
            XSelectInput(display, next, mask_of(next) | mask);
    }

    std::unique_ptr<Connection> connection_;
    UniqueFd stop_;
    FocusChangeHandler on_change_;
    Window focused_ = None;
    Window titled_ = None;
    std::thread thread_;
};

X11WindowSource::X11WindowSource() : connection_(std::make_unique<Connection>()) {}

X11WindowSource::~X11WindowSource() = default;

std::optional<ForegroundWindow> X11WindowSource::foreground_window() {
    if (!connection_->open())
        return std::nullopt;
    return connection_->foreground_window();
}

std::unique_ptr<FocusWatch> X11WindowSource::watch_focus(FocusChangeHandler on_change) {
    auto connection = std::make_unique<Connection>();
    if (!connection->open())
        return nullptr;
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    if (!stop)
        return nullptr;
    return std::make_unique<Watch>(std::move(connection), std::move(stop), std::move(on_change));
}

} // namespace kestrelon
