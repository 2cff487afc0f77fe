#include "core/bridge/trusted_page.h"

namespace kestrelon {

bool is_trusted_page(std::string_view page_uri, std::span<const std::string_view> origins) {
    for (std::string_view origin : origins) {
        if (!page_uri.starts_with(origin))
            continue;
        // The origin must end where the address's path, query or fragment begins.
        std::string_view rest = page_uri.substr(origin.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
            return true;
    }
    return false;
}

} // namespace kestrelon
