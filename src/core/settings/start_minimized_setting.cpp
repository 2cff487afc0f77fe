#include "core/settings/start_minimized_setting.h"

namespace kestrelon {

bool start_minimized(const std::optional<Json>& stored) {
    return stored && stored->is_boolean() && stored->get<bool>();
}

} // namespace kestrelon
