#pragma once

// The user's choice between GNOME's two input paths: Mutter's own
// remote-desktop interface is GNOME-internal, so keys go through it only
// when the user opted in (Settings); otherwise through the portal, which
// asks the user's leave in a dialog. Read once at start.

#include "core/settings/settings_store.h"

#include <string_view>

namespace kestrelon {

// The setting that opts in to Mutter's own remote-desktop interface.
inline constexpr std::string_view kGnomeInternalInputKey = "gnomeInternalRemoteDesktop";

// Whether the setting is true (a missing or non-boolean value is not).
bool opted_in_to_gnome_internal_input(const SettingsStore& settings);

} // namespace kestrelon
