#pragma once

// The desktop shell's configuration, compiled in: the application's
// identity, its one window, where the page comes from, and the tray icon.
// What the page may call is the grant table in core/bridge/bridge_permissions.

#include "core/version.h"

#include <string_view>

namespace kestrelon::host {

inline constexpr std::string_view kProductName = "Kestrelon";
using kestrelon::kVersion;
using kestrelon::kVersionMajor, kestrelon::kVersionMicro, kestrelon::kVersionMinor;
inline constexpr std::string_view kIdentifier = "dev.kestrelon.app";
inline constexpr std::string_view kDescription =
    "Ergonomic Gamepad Interface for AI-Assisted Development";

// The main window.
inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Kestrelon";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 800;
inline constexpr int kWindowMinHeight = 500;

// The page: the embedded build under the app's scheme, or in development
// builds the dev server.
inline constexpr std::string_view kEmbeddedPage = "kestrelon://localhost/index.html";
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1420";
#ifdef KESTRELON_DEV_SERVER
inline constexpr bool kUseDevServer = true;
#else
inline constexpr bool kUseDevServer = false;
#endif

// Set to 1 to let WebKitWebDriver drive the page (the end-to-end tests).
inline constexpr const char* kAutomationVariable = "KESTRELON_AUTOMATION";

} // namespace kestrelon::host
