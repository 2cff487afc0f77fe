#include "platform/kde/plasma_window_source.h"

#include "core/window/focus_event_filter.h"
#include "core/window/foreground_title.h"
#include "plasma-window-management-client-protocol.h"
#include "platform/kde/kwin_fake_input_sink.h"
#include "platform/posix/process_executable.h"
#include "platform/posix/unique_fd.h"
#include "platform/wayland/wayland_globals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrelon {
namespace {

constexpr std::uint32_t kWindowManagementVersion = 16;
constexpr const char* kWatchThreadName = "kestrelon-focus";

} // namespace

struct PlasmaWindow {
    PlasmaWindowSource::Connection* owner = nullptr;
    org_kde_plasma_window* handle = nullptr;
    std::uint32_t id = 0;
    std::string title;
    std::string app_id;
    std::uint32_t pid = 0;
    bool active = false;
};

struct PlasmaWindowSource::Connection {
    std::unique_ptr<WaylandGlobals> globals;
    org_kde_plasma_window_management* management = nullptr;
    std::list<PlasmaWindow> windows; // stable addresses: each is a listener's data

    // Connects, binds the window list and takes in KWin's first account of
    // the windows; fails with the reason when KWin does not offer it.
    static Result<std::unique_ptr<Connection>> open();

    ~Connection() {
        for (PlasmaWindow& window : windows)
            org_kde_plasma_window_destroy(window.handle);
        if (management)
            org_kde_plasma_window_management_destroy(management);
    }

    void track(org_kde_plasma_window* handle, std::uint32_t id);
    void forget(PlasmaWindow* window) {
        org_kde_plasma_window_destroy(window->handle);
        windows.remove_if([window](const PlasmaWindow& w) { return &w == window; });
    }
    bool knows(std::uint32_t id) const {
        return std::any_of(windows.begin(), windows.end(),
                           [id](const PlasmaWindow& w) { return w.id == id; });
    }
    const PlasmaWindow* active() const {
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [](const PlasmaWindow& w) { return w.active; });
        return found == windows.end() ? nullptr : &*found;
    }
    std::optional<FocusMark> focus_mark() const {
        const PlasmaWindow* window = active();
        if (!window)
            return std::nullopt;
        return FocusMark{std::to_string(window->id), window->title};
    }
};

namespace {

PlasmaWindow* window_of(void* data) {
    return static_cast<PlasmaWindow*>(data);
}

void on_title(void* data, org_kde_plasma_window*, const char* title) {
    window_of(data)->title = title ? title : "";
}
void on_app_id(void* data, org_kde_plasma_window*, const char* app_id) {
    window_of(data)->app_id = app_id ? app_id : "";
}
void on_state(void* data, org_kde_plasma_window*, std::uint32_t flags) {
    window_of(data)->active = (flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
}
void on_pid(void* data, org_kde_plasma_window*, std::uint32_t pid) {
    window_of(data)->pid = pid;
}
void on_unmapped(void* data, org_kde_plasma_window*) {
    PlasmaWindow* window = window_of(data);
    window->owner->forget(window);
}
void on_desktop(void*, org_kde_plasma_window*, std::int32_t) {}
void on_string(void*, org_kde_plasma_window*, const char*) {}
void on_nothing(void*, org_kde_plasma_window*) {}
void on_parent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
void on_geometry(void*, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t,
                 std::uint32_t) {}
void on_menu(void*, org_kde_plasma_window*, const char*, const char*) {}

const org_kde_plasma_window_listener kWindowListener{
    .title_changed = on_title,
    .app_id_changed = on_app_id,
    .state_changed = on_state,
    .virtual_desktop_changed = on_desktop,
    .themed_icon_name_changed = on_string,
    .unmapped = on_unmapped,
    .initial_state = on_nothing,
    .parent_window = on_parent,
    .geometry = on_geometry,
    .icon_changed = on_nothing,
    .pid_changed = on_pid,
    .virtual_desktop_entered = on_string,
    .virtual_desktop_left = on_string,
    .application_menu = on_menu,
    .activity_entered = on_string,
    .activity_left = on_string,
    .resource_name_changed = on_string,
};

PlasmaWindowSource::Connection* connection_of(void* data) {
    return static_cast<PlasmaWindowSource::Connection*>(data);
}

// Older KWins announce a window by id, newer ones by uuid as well: the id
// keeps one record per window either way.
void on_window(void* data, org_kde_plasma_window_management* management, std::uint32_t id) {
    auto* connection = connection_of(data);
    if (!connection->knows(id))
        connection->track(org_kde_plasma_window_management_get_window(management, id), id);
}
void on_window_with_uuid(void* data, org_kde_plasma_window_management* management, std::uint32_t id,
                         const char* uuid) {
    auto* connection = connection_of(data);
    if (!connection->knows(id))
        connection->track(org_kde_plasma_window_management_get_window_by_uuid(management, uuid),
                          id);
}
void on_show_desktop(void*, org_kde_plasma_window_management*, std::uint32_t) {}
void on_stacking(void*, org_kde_plasma_window_management*, wl_array*) {}
void on_stacking_uuid(void*, org_kde_plasma_window_management*, const char*) {}

const org_kde_plasma_window_management_listener kManagementListener{
    .show_desktop_changed = on_show_desktop,
    .window = on_window,
    .stacking_order_changed = on_stacking,
    .stacking_order_uuid_changed = on_stacking_uuid,
    .window_with_uuid = on_window_with_uuid,
};

} // namespace

void PlasmaWindowSource::Connection::track(org_kde_plasma_window* handle, std::uint32_t id) {
    PlasmaWindow& window = windows.emplace_back();
    window.owner = this;
    window.handle = handle;
    window.id = id;
    org_kde_plasma_window_add_listener(handle, &kWindowListener, &window);
}

Result<std::unique_ptr<PlasmaWindowSource::Connection>> PlasmaWindowSource::Connection::open() {
    auto globals = WaylandGlobals::connect();
    if (!globals)
        return fail(globals.error());
    const auto management = (*globals)->offered("org_kde_plasma_window_management");
    if (!management)
        return fail(kwin_grant_missing_text("its window list", running_executable_path()));
    auto connection = std::make_unique<Connection>();
    connection->globals = std::move(*globals);
    connection->management =
        static_cast<org_kde_plasma_window_management*>(connection->globals->bind(
            *management, &org_kde_plasma_window_management_interface, kWindowManagementVersion));
    org_kde_plasma_window_management_add_listener(connection->management, &kManagementListener,
                                                  connection.get());
    // The announcements arrive on the first trip, each window's state on the next.
    (void)connection->globals->round_trip();
    return connection;
}

namespace {

// Brings the connection up to date with KWin. A window announced during a
// trip sends its state (title, pid, whether it is active) only on the next,
// so a window that has just opened and taken the focus needs a second trip:
// without it the window before would be named, and nothing would correct it
// until the focus moved again.
Status catch_up(PlasmaWindowSource::Connection& connection) {
    constexpr int kMostTrips = 4;
    for (int trip = 0; trip < kMostTrips; ++trip) {
        const std::size_t known = connection.windows.size();
        TRY(connection.globals->round_trip());
        if (connection.windows.size() == known)
            break;
    }
    return {};
}

} // namespace

PlasmaWindowSource::PlasmaWindowSource() = default;
PlasmaWindowSource::~PlasmaWindowSource() = default;

std::optional<ForegroundWindow> PlasmaWindowSource::foreground_window() {
    if (!connection_) {
        auto connection = Connection::open();
        if (!connection) {
            unavailable_reason_ = connection.error();
            return std::nullopt;
        }
        connection_ = std::move(*connection);
        unavailable_reason_.clear();
    }
    if (Status current = catch_up(*connection_); !current) {
        unavailable_reason_ = current.error();
        connection_.reset();
        return std::nullopt;
    }
    const PlasmaWindow* active = connection_->active();
    if (!active)
        return std::nullopt;
    ForegroundWindow window;
    window.title = foreground_title(active->title);
    window.executable_name = executable_name_of(active->pid);
    if (active->pid != 0)
        window.pid = active->pid;
    window.window_id = active->id;
    return window;
}

// The watch's thread reads KWin's events on a connection of its own and,
// after each batch, tells the watcher when the active window or its title
// is not what it told last.
class PlasmaWindowSource::Watch final : public FocusWatch {
public:
    Watch(std::unique_ptr<Connection> connection, UniqueFd stop, FocusChangeHandler on_change)
        : connection_(std::move(connection)), stop_(std::move(stop)),
          on_change_(std::move(on_change)), filter_(connection_->focus_mark()) {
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
        pthread_setname_np(pthread_self(), kWatchThreadName);
        wl_display* display = connection_->globals->display();
        pollfd waits[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        for (;;) {
            while (wl_display_prepare_read(display) != 0)
                take_in(display);
            wl_display_flush(display);
            waits[0].revents = waits[1].revents = 0;
            if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
                wl_display_cancel_read(display);
                return;
            }
            if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLHUP)) != 0) {
                wl_display_cancel_read(display); // stopped, or KWin went away
                return;
            }
            if (wl_display_read_events(display) < 0)
                return;
            take_in(display);
        }
    }

    void take_in(wl_display* display) {
        if (wl_display_dispatch_pending(display) > 0 && filter_.changed(connection_->focus_mark()))
            on_change_();
    }

    std::unique_ptr<Connection> connection_;
    UniqueFd stop_;
    FocusChangeHandler on_change_;
    FocusEventFilter filter_;
    std::thread thread_;
};

std::unique_ptr<FocusWatch> PlasmaWindowSource::watch_focus(FocusChangeHandler on_change) {
    auto connection = Connection::open();
    if (!connection)
        return nullptr;
    if (!(*connection)->globals->round_trip())
        return nullptr;
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    if (!stop)
        return nullptr;
    return std::make_unique<Watch>(std::move(*connection), std::move(stop), std::move(on_change));
}

} // namespace kestrelon
