#pragma once

// The read-only window queries the page may make ("plugin:window|title",
// "plugin:window|inner_size", ...), answered from the GTK main window.

#include "core/json.h"
#include "core/result.h"

#include <gtk/gtk.h>

#include <string_view>

namespace kestrelon {

Result<Json> query_main_window(GtkWindow* window, std::string_view operation);

} // namespace kestrelon
