#pragma once

// What the page's bridge reaches in the desktop app: the backend's commands
// and settings stores, the speech sidecar and the microphone test, the
// Gemini key in the Secret Service, the main window, the autostart entry,
// the facts of the app and the operating system, and the app's log for the
// page's console errors. The script bridge
// provides `emit` itself.

#include "app/backend/backend.h"
#include "core/bridge/bridge_services.h"
#include "core/log_sink.h"
#include "core/system/autostart_entry.h"
#include "platform/gtk/main_window.h"

namespace kestrelon {

// All four must outlive the services.
BridgeServices desktop_bridge_services(Backend& backend, MainWindow& window,
                                       AutostartEntry& autostart, LogSink& log);

} // namespace kestrelon
