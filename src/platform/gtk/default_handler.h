#pragma once

// Opens a link with the desktop's default handler for its scheme (the web
// browser, the mail client). The caller has already checked the link rule.

#include "core/result.h"

#include <string>

namespace kestrelon {

Status open_with_default_handler(const std::string& link);

} // namespace kestrelon
