#pragma once

// One synchronous D-Bus method call with GIO, its error as a Status text.

#include "core/result.h"

#include <gio/gio.h>

#include <string>

namespace kestrelon {

// Calls the method; the reply (unreffed by the caller) or the error text.
// Takes the parameters' floating reference.
Result<GVariant*> call_dbus(GDBusConnection* bus, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters,
                            const GVariantType* reply_type = nullptr, int timeout_ms = 5000);

// Opens a private connection to the session bus: what is tied to it (a
// remote-desktop session) ends when it closes.
Result<GDBusConnection*> open_private_session_bus();

} // namespace kestrelon
