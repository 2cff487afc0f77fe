#pragma once

// The app's own URI scheme: serves the embedded user interface at
// kestrelon://localhost/, inflating each file on request and labelling it
// with its content type. The scheme is marked secure and CORS-enabled so
// that module scripts load from it. Documents carry the content-security
// policy that `page_policy` gives at the moment they are served, so a page
// loaded after a settings change follows the new addresses.

#include "core/bridge/embedded_asset.h"
#include "core/result.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

inline constexpr std::string_view kAppScheme = "kestrelon";
inline constexpr std::string_view kAppOrigin = "kestrelon://localhost";

// The file's bytes, inflated from the compressed copy in the program.
Result<std::vector<std::uint8_t>> inflate_embedded(const EmbeddedAsset& asset);

using PagePolicy = std::function<std::string()>;

// `assets` must outlive the context (the table is static data).
void register_app_scheme(WebKitWebContext* context, std::span<const EmbeddedAsset> assets,
                         PagePolicy page_policy = {});

} // namespace kestrelon
