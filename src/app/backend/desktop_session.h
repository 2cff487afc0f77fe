#pragma once

// What the GNOME output path needs beyond its platform sink: Mutter's
// remote-desktop interface is GNOME-internal, so keys go through it only when
// the user opted in (Settings); without that, every send says so.

#include "core/input/input_sink.h"
#include "core/settings/settings_store.h"

#include <memory>
#include <string_view>

namespace kestrelon {

// The setting that opts in to Mutter's own remote-desktop interface.
inline constexpr std::string_view kGnomeInternalInputKey = "gnomeInternalRemoteDesktop";

InputSinkFactory gnome_input_sinks(std::shared_ptr<SettingsStore> settings);

} // namespace kestrelon
