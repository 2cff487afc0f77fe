#include "platform/wayland/foreign_toplevel_window_source.h"
#include "platform/posix/process_environment.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

namespace kestrelon {

namespace {

struct Toplevel {
    ForeignToplevelWindowSource::State* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title;
    std::string app_id;
    bool activated = false; // as of the last `done`
    bool pending_activated = false;
};

std::string data_home() {
    if (auto home = process_environment_directory("XDG_DATA_HOME"))
        return *home;
    return process_environment_directory("HOME").value_or("") + "/.local/share";
}

std::string data_dirs() {
    return process_environment_directory("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
}

} // namespace

std::optional<std::string> desktop_entry_name(const std::string& app_id) {
    if (app_id.empty() || app_id.find('/') != std::string::npos)
        return std::nullopt;
    std::stringstream folders(data_home() + ":" + data_dirs());
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::ifstream entry(folder + "/applications/" + app_id + ".desktop");
        std::string line;
        bool in_entry = false;
        while (entry && std::getline(entry, line)) {
            if (line.starts_with('['))
                in_entry = line == "[Desktop Entry]";
            else if (in_entry && line.starts_with("Name="))
                return line.substr(5);
        }
    }
    return std::nullopt;
}

struct ForeignToplevelWindowSource::State {
    wl_display* display = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    int stop_fd = -1;
    std::thread reader;
    std::mutex mutex;
    std::list<Toplevel> toplevels; // stable addresses: each is its handle's listener data

    void watch() {
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stop_fd, POLLIN, 0}};
        while (true) {
            while (wl_display_prepare_read(display) != 0)
                dispatch();
            wl_display_flush(display);
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                wl_display_cancel_read(display);
                return;
            }
            if (fds[1].revents) {
                wl_display_cancel_read(display);
                return;
            }
            if (fds[0].revents & (POLLERR | POLLHUP)) {
                wl_display_cancel_read(display);
                std::lock_guard guard(mutex);
                toplevels.clear(); // the compositor is gone; nobody can be named
                return;
            }
            if (wl_display_read_events(display) < 0)
                return;
            dispatch();
        }
    }

    void dispatch() {
        std::lock_guard guard(mutex);
        wl_display_dispatch_pending(display);
    }
};

namespace {

using State = ForeignToplevelWindowSource::State;

void on_title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->title = title;
}
void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id) {
    static_cast<Toplevel*>(data)->app_id = app_id;
}
void on_output_enter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void on_output_leave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void on_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->pending_activated = false;
    const auto* entries = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (entries[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            toplevel->pending_activated = true;
    }
}
void on_done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->activated = toplevel->pending_activated;
}
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
void on_parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
    on_title, on_app_id, on_output_enter, on_output_leave, on_state, on_done, on_closed, on_parent};

void on_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    // Removing the entry frees `data`; nothing reads it afterwards.
    static_cast<Toplevel*>(data)->owner->toplevels.remove_if(
        [handle](const Toplevel& toplevel) { return toplevel.handle == handle; });
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

void on_toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                 zwlr_foreign_toplevel_handle_v1* handle) {
    auto* state = static_cast<State*>(data);
    Toplevel& toplevel = state->toplevels.emplace_back();
    toplevel.owner = state;
    toplevel.handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &toplevel);
}
void on_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{on_toplevel, on_finished};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto* state = static_cast<State*>(data);
    if (std::string_view(interface) == zwlr_foreign_toplevel_manager_v1_interface.name &&
        !state->manager) {
        state->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};

} // namespace

Result<std::unique_ptr<ForeignToplevelWindowSource>>
ForeignToplevelWindowSource::open(const std::string& display_name) {
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(display_name.c_str());
    if (!state->display)
        return fail("cannot connect to the Wayland display " + display_name + ": " +
                    std::strerror(errno));
    std::unique_ptr<ForeignToplevelWindowSource> source(
        new ForeignToplevelWindowSource(std::move(state)));
    State& opened = *source->state_;
    wl_registry* registry = wl_display_get_registry(opened.display);
    wl_registry_add_listener(registry, &kRegistryListener, &opened);
    wl_display_roundtrip(opened.display);
    wl_registry_destroy(registry);
    if (!opened.manager)
        return fail("the compositor offers no zwlr_foreign_toplevel_manager_v1");
    zwlr_foreign_toplevel_manager_v1_add_listener(opened.manager, &kManagerListener, &opened);
    // The toplevels, then each one's title, app id and state.
    wl_display_roundtrip(opened.display);
    wl_display_roundtrip(opened.display);
    opened.stop_fd = ::eventfd(0, EFD_CLOEXEC);
    if (opened.stop_fd < 0)
        return fail(std::string("cannot create an event file: ") + std::strerror(errno));
    opened.reader = std::thread([&opened] { opened.watch(); });
    return source;
}

ForeignToplevelWindowSource::ForeignToplevelWindowSource(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

ForeignToplevelWindowSource::~ForeignToplevelWindowSource() {
    if (state_->reader.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(state_->stop_fd, &one, sizeof one);
        state_->reader.join();
    }
    if (state_->stop_fd >= 0)
        ::close(state_->stop_fd);
    for (Toplevel& toplevel : state_->toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    if (state_->manager)
        zwlr_foreign_toplevel_manager_v1_destroy(state_->manager);
    wl_display_disconnect(state_->display);
}

std::optional<ForegroundWindow> ForeignToplevelWindowSource::foreground_window() {
    std::lock_guard guard(state_->mutex);
    auto active = std::ranges::find_if(state_->toplevels,
                                       [](const Toplevel& toplevel) { return toplevel.activated; });
    if (active == state_->toplevels.end())
        return std::nullopt;
    ForegroundWindow window;
    window.title = active->title;
    if (auto name = desktop_entry_name(active->app_id))
        window.executable_name = std::move(name);
    else if (!active->app_id.empty())
        window.executable_name = active->app_id;
    return window;
}

} // namespace kestrelon
