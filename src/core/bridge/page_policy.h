#pragma once

// The content-security policy of the app's page: its own scripts, styles,
// images and fonts, and requests to exactly the outside services whose base
// addresses are settings (the Gemini API, the hosted enhancement service and
// the support site shown in the help widget's frame).
// A setting that is absent, not a text or not a plain http(s) address means
// the service's default address, as it does for the page.
//
//     content_security_policy([&](std::string_view key) { return store.get(key); });
//     // "default-src 'self'; ... connect-src https://generativelanguage.googleapis.com
//     https://kestrelon.dev; ..."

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
// page reach it. The page keeps the same defaults (ui/src/enhancement/serviceAddresses.ts).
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
    OutsideService{"supportSettings", "supportBaseUrl", "https://kestrelon.dev", "frame-src"},
};

// "scheme://host[:port]" of an http or https address, or nothing for any
// other text (a space, quote or semicolon would let a setting rewrite the
// policy, so those are refused with everything else that is not a host).
//
//     web_origin("https://Example.com:8443/v1?x") // "https://example.com:8443"
std::optional<std::string> web_origin(std::string_view address);

using SettingReader = std::function<std::optional<Json>(std::string_view key)>;

std::string content_security_policy(const SettingReader& read_setting);

} // namespace kestrelon
