#include "core/bridge/embedded_asset.h"

namespace kestrelon {
namespace {

std::string_view strip_query_and_fragment(std::string_view path) {
    std::size_t end = path.find_first_of("?#");
    return end == std::string_view::npos ? path : path.substr(0, end);
}

bool climbs_out(std::string_view path) {
    return path.find("..") != std::string_view::npos;
}

} // namespace

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets,
                                std::string_view request_path) {
    std::string_view path = strip_query_and_fragment(request_path);
    if (path.empty() || path == "/")
        path = "/index.html";
    if (!path.starts_with('/') || climbs_out(path))
        return nullptr;
    for (const EmbeddedAsset& asset : assets) {
        if (asset.path == path)
            return &asset;
    }
    return nullptr;
}

} // namespace kestrelon
