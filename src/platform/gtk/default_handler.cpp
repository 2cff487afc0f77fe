#include "platform/gtk/default_handler.h"

#include "platform/gtk/gobject_ptr.h"

#include <gio/gio.h>

namespace kestrelon {

Status open_with_default_handler(const std::string& link) {
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(link.c_str(), nullptr, &raw_error))
        return {};
    GErrorPtr error(raw_error);
    return fail("Failed to open " + link + ": " + error_text(error.get()));
}

} // namespace kestrelon
