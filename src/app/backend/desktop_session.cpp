#include "app/backend/desktop_session.h"

namespace kestrelon {

bool opted_in_to_gnome_internal_input(const SettingsStore& settings) {
    const std::optional<Json> value = settings.get(kGnomeInternalInputKey);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace kestrelon
