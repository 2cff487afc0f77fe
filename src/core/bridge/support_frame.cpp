#include "core/bridge/support_frame.h"

#include "core/bridge/page_policy.h"
#include "core/bridge/web_origin.h"

namespace kestrelon {
namespace {

std::optional<std::string> stored_support_origin(const std::optional<Json>& support_settings) {
    if (!support_settings || !support_settings->is_object())
        return std::nullopt;
    auto field = support_settings->find(kSupportAddressField);
    if (field == support_settings->end() || !field->is_string())
        return std::nullopt;
    return web_origin(field->get<std::string>());
}

// The address the page uses while the setting is missing or unusable.
std::string_view default_support_address() {
    for (const OutsideService& service : kOutsideServices) {
        if (service.store_key == kSupportSettingsKey)
            return service.default_address;
    }
    return {};
}

} // namespace

std::optional<std::string> support_frame_origin(const std::optional<Json>& support_settings) {
    if (auto origin = stored_support_origin(support_settings))
        return origin;
    // The page shows the default site for a missing or unusable value and
    // leaves the user's value in the file as it is; the frame follows it.
    return web_origin(default_support_address());
}

} // namespace kestrelon
