#include "app/desktop/window_queries.h"

#include <array>
#include <string>

namespace kestrelon {
namespace {

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

bool has_state(GtkWindow* window, GdkWindowState flag) {
    return (window_state(window) & flag) != 0;
}

Json physical_size(GtkWindow* window, int width, int height) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    return Json{{"width", width * scale}, {"height", height * scale}};
}

Json inner_size(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    GtkWidget* widget = child ? child : GTK_WIDGET(window);
    return physical_size(window, gtk_widget_get_allocated_width(widget),
                         gtk_widget_get_allocated_height(widget));
}

Json outer_size(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk)
        return inner_size(window);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return Json{{"width", frame.width}, {"height", frame.height}};
}

Json position(GtkWindow* window, bool outer) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    int x = 0, y = 0;
    if (gdk && outer) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk, &frame);
        x = frame.x;
        y = frame.y;
    } else if (gdk) {
        gdk_window_get_origin(gdk, &x, &y);
    }
    return Json{{"x", x}, {"y", y}};
}

Json theme() {
    gboolean dark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
}

} // namespace

Result<Json> query_main_window(GtkWindow* window, std::string_view operation) {
    std::string_view name = operation.substr(operation.find('|') + 1);
    if (name == "get_all_windows")
        return Json::array({"main"});
    if (name == "title")
        return Json(gtk_window_get_title(window) ? gtk_window_get_title(window) : "");
    if (name == "theme")
        return theme();
    if (name == "scale_factor")
        return Json(gtk_widget_get_scale_factor(GTK_WIDGET(window)));
    if (name == "inner_size")
        return inner_size(window);
    if (name == "outer_size")
        return outer_size(window);
    if (name == "inner_position" || name == "outer_position")
        return position(window, name == "outer_position");
    if (name == "is_visible")
        return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window))));
    if (name == "is_focused")
        return Json(static_cast<bool>(gtk_window_has_toplevel_focus(window)));
    if (name == "is_enabled")
        return Json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(window))));
    if (name == "is_decorated")
        return Json(static_cast<bool>(gtk_window_get_decorated(window)));
    if (name == "is_resizable" || name == "is_maximizable")
        return Json(static_cast<bool>(gtk_window_get_resizable(window)));
    if (name == "is_minimizable")
        return Json(true);
    if (name == "is_closable")
        return Json(static_cast<bool>(gtk_window_get_deletable(window)));
    if (name == "is_maximized")
        return Json(static_cast<bool>(gtk_window_is_maximized(window)));
    if (name == "is_minimized")
        return Json(has_state(window, GDK_WINDOW_STATE_ICONIFIED));
    if (name == "is_fullscreen")
        return Json(has_state(window, GDK_WINDOW_STATE_FULLSCREEN));
    if (name == "is_always_on_top")
        return Json(has_state(window, GDK_WINDOW_STATE_ABOVE));
    return fail("Not available in this shell: " + std::string(operation));
}

} // namespace kestrelon
