#include "platform/gtk/graphical_display.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace kestrelon {

Status open_graphical_display(int& argc, char**& argv) {
    if (gtk_init_check(&argc, &argv))
        return {};
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return fail(
            "Kestrelon needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set");
    std::string name = x11 && *x11 ? x11 : wayland;
    return fail("Kestrelon needs a graphical desktop: cannot open display " + name);
}

} // namespace kestrelon
