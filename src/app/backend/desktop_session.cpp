#include "app/backend/desktop_session.h"

#include "platform/gnome/mutter_remote_desktop.h"

namespace kestrelon {
namespace {

constexpr std::string_view kNoGnomeInputText =
    "Kestrelon cannot send keys on GNOME yet without its GNOME-internal input: turn on "
    "\"Use GNOME's internal remote-desktop interface\" in Settings";

bool opted_in_to_mutter(const SettingsStore& settings) {
    const std::optional<Json> value = settings.get(kGnomeInternalInputKey);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

InputSinkFactory gnome_input_sinks(std::shared_ptr<SettingsStore> settings) {
    return
        [settings, mutter = mutter_input_sink_factory()]() -> Result<std::unique_ptr<InputSink>> {
            if (!settings || !opted_in_to_mutter(*settings))
                return fail(std::string(kNoGnomeInputText));
            return mutter();
        };
}

} // namespace kestrelon
