#pragma once

// The content type the app's own URI scheme serves a file with, chosen by
// the file's extension (case-insensitive). Unknown extensions are served as
// "application/octet-stream".
//
//     mime_type_for("/assets/index-3f2a.js") // "text/javascript"

#include <string_view>

namespace kestrelon {

std::string_view mime_type_for(std::string_view path);

} // namespace kestrelon
