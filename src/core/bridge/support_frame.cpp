#include "core/bridge/support_frame.h"

#include "core/bridge/web_origin.h"

namespace kestrelon {

std::optional<std::string> support_frame_origin(const std::optional<Json>& support_settings) {
    if (!support_settings || !support_settings->is_object())
        return std::nullopt;
    auto field = support_settings->find(kSupportAddressField);
    if (field == support_settings->end() || !field->is_string())
        return std::nullopt;
    return web_origin(field->get<std::string>());
}

} // namespace kestrelon
