#pragma once

// The files compiled into the desktop program (generated at build time by
// tools/embed_files.cpp).

#include "core/bridge/embedded_asset.h"

#include <span>

namespace kestrelon {

// The user interface's production build, made in the build tree by the UI step.
std::span<const EmbeddedAsset> embedded_ui_assets();

// The app icon, icons/icon.png (512 x 512 RGBA), for the window and the tray.
std::span<const EmbeddedAsset> embedded_app_icon();

} // namespace kestrelon
