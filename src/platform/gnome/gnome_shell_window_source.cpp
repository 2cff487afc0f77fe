#include "platform/gnome/gnome_shell_window_source.h"

#include "core/window/foreground_title.h"
#include "platform/posix/process_executable.h"

#include <gio/gio.h>

namespace kestrelon {
namespace {

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kFocusPath = "/dev/kestrelon/Focus";
constexpr const char* kFocusInterface = "dev.kestrelon.Focus";
constexpr int kCallTimeoutMs = 500;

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
    GVariant* reply = g_dbus_connection_call_sync(
        connection_->bus, kShellName, kFocusPath, kFocusInterface, "GetFocused", nullptr,
        G_VARIANT_TYPE("(suss)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        const bool missing = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        unavailable_reason_ = missing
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

} // namespace kestrelon
