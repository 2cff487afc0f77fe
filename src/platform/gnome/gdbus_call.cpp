#include "platform/gnome/gdbus_call.h"

namespace kestrelon {

Result<GVariant*> call_dbus(GDBusConnection* bus, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters,
                            const GVariantType* reply_type, int timeout_ms) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, reply_type,
                                    G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
    if (!reply) {
        g_dbus_error_strip_remote_error(error);
        std::string text = std::string(interface) + "." + method + " failed: " + error->message;
        g_error_free(error);
        return fail(std::move(text));
    }
    return reply;
}

Result<GDBusConnection*> open_private_session_bus() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        std::string text = std::string("no session bus: ") + error->message;
        g_error_free(error);
        return fail(std::move(text));
    }
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        std::string text = std::string("could not connect to the session bus: ") + error->message;
        g_error_free(error);
        return fail(std::move(text));
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

} // namespace kestrelon
