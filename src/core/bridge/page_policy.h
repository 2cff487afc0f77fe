#pragma once

// The content-security policy of the app's page: its own scripts, styles,
// images and fonts, and requests to exactly the outside services whose base
// addresses are settings (the Gemini API, the hosted enhancement service and
// the support site shown in the help widget's frame).
// A setting that is absent, not a text or not a plain http(s) address means
// the service's default address, as it does for the page. Each source is
// written as web_origin() writes it.
//
//     content_security_policy([&](std::string_view key) { return store.get(key); });
//     // "default-src 'self'; ... connect-src https://generativelanguage.googleapis.com
//     https://kestrelon.dev; ..."

#include "core/bridge/support_frame.h"
#include "core/bridge/web_origin.h"
#include "core/json.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// An outside service the page talks to: the settings-store key that holds its
// base address (or, with `field`, the member of the object under that key),
// the address used while it is absent, and the policy directive that lets the
// page reach it. The page keeps the same defaults
// (ui/src/enhancement/serviceAddresses.ts, ui/src/help/outsideAddresses.ts);
// ui/src/lib/pagePolicy.test.ts reads these rows and holds the page to them.
struct OutsideService {
    std::string_view store_key;
    std::string_view field;
    std::string_view default_address;
    std::string_view directive;
};

inline constexpr std::array kOutsideServices{
    OutsideService{"geminiApiBaseUrl", "", "https://generativelanguage.googleapis.com",
                   "connect-src"},
    OutsideService{"enhancementServiceBaseUrl", "", "https://kestrelon.dev", "connect-src"},
    OutsideService{kSupportSettingsKey, kSupportAddressField, "https://kestrelon.dev", "frame-src"},
};

using SettingReader = std::function<std::optional<Json>(std::string_view key)>;

std::string content_security_policy(const SettingReader& read_setting);

} // namespace kestrelon
