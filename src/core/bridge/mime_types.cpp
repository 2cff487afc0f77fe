#include "core/bridge/mime_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kestrelon {
namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array kMimeTable{
    MimeEntry{"html", "text/html"},       MimeEntry{"htm", "text/html"},
    MimeEntry{"js", "text/javascript"},   MimeEntry{"mjs", "text/javascript"},
    MimeEntry{"css", "text/css"},         MimeEntry{"json", "application/json"},
    MimeEntry{"map", "application/json"}, MimeEntry{"svg", "image/svg+xml"},
    MimeEntry{"png", "image/png"},        MimeEntry{"jpg", "image/jpeg"},
    MimeEntry{"jpeg", "image/jpeg"},      MimeEntry{"gif", "image/gif"},
    MimeEntry{"webp", "image/webp"},      MimeEntry{"ico", "image/x-icon"},
    MimeEntry{"woff", "font/woff"},       MimeEntry{"woff2", "font/woff2"},
    MimeEntry{"ttf", "font/ttf"},         MimeEntry{"otf", "font/otf"},
    MimeEntry{"txt", "text/plain"},       MimeEntry{"wasm", "application/wasm"},
};

std::string lower_extension(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

std::string_view mime_type_for(std::string_view path) {
    std::string extension = lower_extension(path);
    for (const MimeEntry& entry : kMimeTable) {
        if (entry.extension == extension)
            return entry.type;
    }
    return "application/octet-stream";
}

} // namespace kestrelon
