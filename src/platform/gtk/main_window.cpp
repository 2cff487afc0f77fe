#include "platform/gtk/main_window.h"

#include "core/bridge/trusted_page.h"
#include "platform/gtk/gobject_ptr.h"

#include <string_view>

namespace kestrelon {
namespace {

GdkPixbuf* pixbuf_from_png(std::span<const std::uint8_t> png) {
    if (png.empty())
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf)
            g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

void set_window_icon(GtkWindow* window, std::span<const std::uint8_t> png) {
    GdkPixbuf* icon = pixbuf_from_png(png);
    if (!icon)
        return;
    GList* icons = nullptr;
    for (int size : {32, 48, 128, 256}) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR);
        icons = g_list_append(icons, scaled);
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
    g_object_unref(icon);
}

WebKitSettings* make_web_settings(bool developer_extras) {
    return webkit_settings_new_with_settings(
        "enable-developer-extras", developer_extras, "enable-back-forward-navigation-gestures",
        FALSE, "javascript-can-open-windows-automatically", FALSE,
        "enable-write-console-messages-to-stdout", developer_extras, nullptr);
}

} // namespace

Result<std::unique_ptr<MainWindow>> MainWindow::create(WebKitWebContext* context,
                                                       MainWindowSettings settings) {
    std::unique_ptr<MainWindow> main(new MainWindow(std::move(settings)));
    const MainWindowSettings& s = main->settings_;

    // Both stay referenced until the MainWindow goes, so that what still
    // points at them after GTK destroyed the window (the script bridge)
    // meets a live object.
    main->window_ = GTK_WINDOW(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    GtkWindow* window = main->window_;
    gtk_window_set_title(window, s.title.c_str());
    gtk_window_set_default_size(window, s.width, s.height);
    GdkGeometry geometry{};
    geometry.min_width = s.min_width;
    geometry.min_height = s.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_decorated(window, TRUE);
    gtk_window_set_deletable(window, TRUE);
    gtk_window_set_focus_on_map(window, TRUE);
    set_window_icon(window, s.icon_png);

    GObjectPtr<WebKitSettings> web_settings(make_web_settings(s.developer_extras));
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    main->view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", web_settings.get(),
                     "user-content-manager", content.get(), "is-controlled-by-automation",
                     s.controlled_by_automation ? TRUE : FALSE, nullptr));
    g_object_ref_sink(main->view_);
    GdkRGBA background{0.039, 0.039, 0.059, 1.0}; // #0a0a0f: no white flash before the page paints
    webkit_web_view_set_background_color(main->view_, &background);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main->view_));

    g_signal_connect(main->view_, "decide-policy", G_CALLBACK(on_decide_policy), main.get());
    // WebDriver ends a session by asking the page to close.
    g_signal_connect_swapped(main->view_, "close", G_CALLBACK(gtk_widget_destroy), window);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (s.on_active_change) {
        g_signal_connect(window, "notify::is-active", G_CALLBACK(on_is_active), main.get());
        s.on_active_change(gtk_window_is_active(window));
    }
    return main;
}

MainWindow::~MainWindow() {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_unref(view_);
    g_object_unref(window_);
}

void MainWindow::on_is_active(GObject* window, GParamSpec*, gpointer self) {
    auto* main = static_cast<MainWindow*>(self);
    main->settings_.on_active_change(gtk_window_is_active(GTK_WINDOW(window)));
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
    auto* main = static_cast<MainWindow*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        webkit_policy_decision_ignore(decision);
        if (uri && main->settings_.on_new_window)
            main->settings_.on_new_window(uri);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    std::vector<std::string_view> origins(main->settings_.trusted_origins.begin(),
                                          main->settings_.trusted_origins.end());
    // The main frame stays on the app's own page: outside links go through
    // the shell's open(), never into the window that holds the bridge.
    if (uri && (is_trusted_page(uri, origins) || std::string_view(uri) == "about:blank"))
        return FALSE;
    // The support page may load into the help widget's frame, which the page
    // sandboxes without top navigation, so it cannot take the main frame.
    if (uri && main->settings_.frame_origin) {
        if (auto origin = main->settings_.frame_origin()) {
            std::string_view support[] = {*origin};
            if (is_trusted_page(uri, support))
                return FALSE;
        }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void MainWindow::load(const std::string& uri) {
    webkit_web_view_load_uri(view_, uri.c_str());
}

void MainWindow::show(bool iconified) {
    if (iconified) {
        // Before mapping, this sets the initial state the window manager honours.
        gtk_window_iconify(window_);
        gtk_widget_show_all(GTK_WIDGET(window_));
        return;
    }
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

Status MainWindow::begin_move_drag() {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk_window || !gtk_widget_get_visible(GTK_WIDGET(window_)))
        return fail("The window is not shown");
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return fail("No pointer to move the window with");
    int root_x = 0, root_y = 0;
    gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
    // The press reached the page a moment ago through the web process; the
    // window manager takes over the pointer from here.
    gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, root_x, root_y, GDK_CURRENT_TIME);
    return {};
}

} // namespace kestrelon
