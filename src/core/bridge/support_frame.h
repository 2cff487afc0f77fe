#pragma once

// The one outside origin the page may frame: the help widget's support site.
// Its address is the page's setting `supportSettings.supportBaseUrl` in the
// shared settings store; the shell reads it whenever a frame navigates, so
// that the page and the shell always agree on it.
//
//     support_frame_origin(Json{{"supportBaseUrl", "https://Help.Example.com:443/x"}})
//         // "https://help.example.com"
//     support_frame_origin(Json("ftp://example.com"))  // "https://kestrelon.dev"

#include "core/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kSupportSettingsKey = "supportSettings";
inline constexpr std::string_view kSupportAddressField = "supportBaseUrl";

// The web_origin() of the stored support address; the default site's, as the
// page uses it, when the value is missing or holds no plain http(s) address.
std::optional<std::string> support_frame_origin(const std::optional<Json>& support_settings);

} // namespace kestrelon
