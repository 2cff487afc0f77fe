#include "core/settings/active_profile_setting.h"

namespace kestrelon {

std::optional<Profile> restorable_profile(const std::optional<Json>& stored) {
    if (!stored || !stored->is_string())
        return std::nullopt;
    return parse_profile(stored->get_ref<const std::string&>());
}

} // namespace kestrelon
