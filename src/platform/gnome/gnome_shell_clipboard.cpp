#include "platform/gnome/gnome_shell_clipboard.h"

#include "platform/gnome/gnome_shell_window_source.h"

#include <gio/gio.h>

#include <array>

namespace kestrelon {
namespace {

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kPastePath = "/dev/kestrelon/Paste";
constexpr const char* kPasteInterface = "dev.kestrelon.Paste";
constexpr int kCallTimeoutMs = 5000;
// The extension's own deadline ends the wait; this margin only guards
// against a shell that stopped answering.
constexpr int kWaitMarginMs = 2000;

// What a shell without the extension's paste object answers.
constexpr std::array kMissingErrors{
    "org.freedesktop.DBus.Error.UnknownMethod",    "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.UnknownProperty",
    "org.freedesktop.DBus.Error.InvalidArgs",      "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.NameHasNoOwner",
};

// The D-Bus error's name; the error's message keeps only its own text.
std::string take_remote_error_name(GError* error) {
    gchar* remote = g_dbus_error_get_remote_error(error);
    const std::string name = remote ? remote : "";
    g_free(remote);
    g_dbus_error_strip_remote_error(error);
    return name;
}

class GnomeShellClipboard final : public Clipboard {
public:
    explicit GnomeShellClipboard(GDBusConnection* bus) : bus_(bus) {}
    ~GnomeShellClipboard() override { g_object_unref(bus_); }
    GnomeShellClipboard(const GnomeShellClipboard&) = delete;
    GnomeShellClipboard& operator=(const GnomeShellClipboard&) = delete;

    Status save() override { return call("Save", nullptr, kCallTimeoutMs); }

    Status offer_for_one_paste(std::string_view text) override {
        return call("Offer", g_variant_new("(s)", std::string(text).c_str()), kCallTimeoutMs);
    }

    Status wait_until_pasted(std::chrono::milliseconds deadline) override {
        return call("WaitPasted", g_variant_new("(u)", static_cast<guint32>(deadline.count())),
                    static_cast<int>(deadline.count()) + kWaitMarginMs);
    }

    Status restore() override { return call("Restore", nullptr, kCallTimeoutMs); }

    // Reads the extension's Version: the probe that it is there at all.
    Status probe() {
        return call_on("org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", kPasteInterface, "Version"), kCallTimeoutMs);
    }

private:
    Status call(const char* method, GVariant* parameters, int timeout_ms) {
        return call_on(kPasteInterface, method, parameters, timeout_ms);
    }

    Status call_on(const char* interface, const char* method, GVariant* parameters,
                   int timeout_ms) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, kShellName, kPastePath, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms, nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            return {};
        }
        const std::string name = take_remote_error_name(error);
        std::string text = gnome_paste_failure_text(method, name, error->message);
        g_error_free(error);
        return fail(std::move(text));
    }

    GDBusConnection* bus_;
};

} // namespace

std::string gnome_paste_failure_text(std::string_view method, std::string_view error_name,
                                     std::string_view message) {
    for (const char* missing : kMissingErrors) {
        if (error_name == missing) {
            return std::string("GNOME Shell cannot paste for Kestrelon: its shell extension "
                               "is not enabled, or an older one is still loaded; enable it "
                               "with `gnome-extensions enable ") +
                   kGnomeFocusExtensionUuid +
                   "`, then log out and back in (the shell loads extensions only at login)";
        }
    }
    std::string text = "GNOME Shell's " + std::string(method) + " failed: ";
    text += message.substr(0, message.find('\n'));
    return text;
}

ClipboardFactory gnome_shell_clipboard_factory() {
    return []() -> Result<std::unique_ptr<Clipboard>> {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            std::string text = std::string("no session bus: ") + error->message;
            g_error_free(error);
            return fail(std::move(text));
        }
        auto clipboard = std::make_unique<GnomeShellClipboard>(bus);
        TRY(clipboard->probe());
        return clipboard;
    };
}

} // namespace kestrelon
