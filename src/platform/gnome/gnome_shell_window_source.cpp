#include "platform/gnome/gnome_shell_window_source.h"

#include "core/window/focus_event_filter.h"
#include "core/window/foreground_title.h"
#include "platform/posix/process_executable.h"

#include <gio/gio.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace kestrelon {
namespace {

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kFocusPath = "/dev/kestrelon/Focus";
constexpr const char* kFocusInterface = "dev.kestrelon.Focus";
constexpr const char* kFocusChanged = "FocusChanged";
constexpr int kCallTimeoutMs = 500;
constexpr const char* kWatchThreadName = "kestrelon-focus";

bool is_extension_missing(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

GVariant* call_get_focused(GDBusConnection* bus, GError** error) {
    return g_dbus_connection_call_sync(
        bus, kShellName, kFocusPath, kFocusInterface, "GetFocused", nullptr,
        G_VARIANT_TYPE("(suss)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, error);
}

// The extension tells no window id, so a window is its app, owner and kind:
// two windows of one process with one title look the same, and so does
// what the app would read of them.
std::optional<FocusMark> focus_mark_of(GVariant* focused) {
    const gchar* app_id = nullptr;
    guint32 pid = 0;
    const gchar* title = nullptr;
    const gchar* kind = nullptr;
    g_variant_get(focused, "(&su&s&s)", &app_id, &pid, &title, &kind);
    if (*kind == '\0')
        return std::nullopt;
    return FocusMark{std::string(app_id) + '\n' + std::to_string(pid) + '\n' + kind, title};
}

} // namespace

std::string gnome_extension_missing_text() {
    return std::string("GNOME Shell does not report the focused window: enable Kestrelon's shell "
                       "extension with `gnome-extensions enable ") +
           kGnomeFocusExtensionUuid +
           "`; after installing Kestrelon, log out and back in first (the shell sees new "
           "extensions only at login)";
}

struct GnomeShellWindowSource::Connection {
    GDBusConnection* bus = nullptr;
    ~Connection() {
        if (bus)
            g_object_unref(bus);
    }
};

GnomeShellWindowSource::GnomeShellWindowSource() = default;
GnomeShellWindowSource::~GnomeShellWindowSource() = default;

std::optional<ForegroundWindow> GnomeShellWindowSource::foreground_window() {
    if (!connection_) {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            unavailable_reason_ = std::string("no session bus: ") + error->message;
            g_error_free(error);
            return std::nullopt;
        }
        connection_ = std::make_unique<Connection>();
        connection_->bus = bus;
    }
    GError* error = nullptr;
    GVariant* reply = call_get_focused(connection_->bus, &error);
    if (!reply) {
        unavailable_reason_ = is_extension_missing(error)
                                  ? gnome_extension_missing_text()
                                  : std::string("GNOME Shell did not answer: ") + error->message;
        g_error_free(error);
        return std::nullopt;
    }
    const gchar* app_id = nullptr;
    guint32 pid = 0;
    const gchar* title = nullptr;
    const gchar* kind = nullptr;
    g_variant_get(reply, "(&su&s&s)", &app_id, &pid, &title, &kind);
    unavailable_reason_.clear();
    std::optional<ForegroundWindow> window;
    if (*kind != '\0') {
        window.emplace();
        window->title = foreground_title(title);
        window->executable_name = executable_name_of(pid);
        if (pid != 0)
            window->pid = pid;
    }
    g_variant_unref(reply);
    return window;
}

// The watch's bus connection is its own, so that the extension's signals
// are dispatched in the watch's own main context, which its thread alone
// iterates: once that thread is joined, nothing calls the handler.
class GnomeShellWindowSource::Watch final : public FocusWatch {
public:
    // nullptr when the extension does not answer on a connection of its own.
    static std::unique_ptr<Watch> start(FocusChangeHandler on_change) {
        GDBusConnection* bus = open_private_bus();
        if (!bus)
            return nullptr;
        std::unique_ptr<Watch> watch(new Watch(bus, std::move(on_change)));
        // Subscribed before asking, so that no change falls between the two.
        g_main_context_push_thread_default(watch->context_);
        watch->subscription_ = g_dbus_connection_signal_subscribe(
            bus, kShellName, kFocusInterface, kFocusChanged, kFocusPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &Watch::on_signal, watch.get(), nullptr);
        g_main_context_pop_thread_default(watch->context_);
        GVariant* focused = call_get_focused(bus, nullptr);
        if (!focused)
            return nullptr;
        watch->filter_ = FocusEventFilter(focus_mark_of(focused));
        g_variant_unref(focused);
        watch->thread_ = std::thread([raw = watch.get()] { raw->run(); });
        return watch;
    }

    ~Watch() override {
        if (thread_.joinable()) {
            stop_ = true;
            g_main_context_wakeup(context_);
            thread_.join();
        }
        if (subscription_ != 0)
            g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        g_main_context_unref(context_);
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    Watch(GDBusConnection* bus, FocusChangeHandler on_change)
        : bus_(bus), context_(g_main_context_new()), on_change_(std::move(on_change)),
          filter_(std::nullopt) {}

    static GDBusConnection* open_private_bus() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!address)
            return nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        return bus;
    }

    void run() {
        pthread_setname_np(pthread_self(), kWatchThreadName);
        g_main_context_push_thread_default(context_);
        // A wake-up from the destructor ends the sleep; the flag ends the loop.
        while (!stop_)
            g_main_context_iteration(context_, TRUE);
        g_main_context_pop_thread_default(context_);
    }

    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self) {
        auto* watch = static_cast<Watch*>(self);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(suss)")))
            return;
        if (watch->filter_.changed(focus_mark_of(parameters)))
            watch->on_change_();
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    FocusChangeHandler on_change_;
    FocusEventFilter filter_;
    guint subscription_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

std::unique_ptr<FocusWatch> GnomeShellWindowSource::watch_focus(FocusChangeHandler on_change) {
    return Watch::start(std::move(on_change));
}

} // namespace kestrelon
