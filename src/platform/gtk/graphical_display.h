#pragma once

// Opens the graphical display GTK draws on. Without one the app cannot show
// its window; the caller reports the returned line and exits.

#include "core/result.h"

namespace kestrelon {

Status open_graphical_display(int& argc, char**& argv);

} // namespace kestrelon
