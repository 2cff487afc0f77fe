#pragma once

// The one main window: a GTK toplevel holding the WebKit webview that shows
// the user interface. Built from the host configuration's window settings.
// Closing it (or the page asking to close, as WebDriver does) ends the GTK
// main loop.

#include "core/result.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrelon {

struct MainWindowSettings {
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::span<const std::uint8_t> icon_png; // may be empty
    // Origins the main frame may navigate to; anything else is refused.
    std::vector<std::string> trusted_origins;
    // The one outside origin a frame of the page may load (the help widget's
    // support site), asked at each navigation since the page can change it.
    std::function<std::optional<std::string>()> frame_origin;
    bool developer_extras = false;
    // WebDriver drives this view (the context allows automation).
    bool controlled_by_automation = false;
    // Told whether the window is the active (focused) toplevel, at creation
    // and at every change.
    std::function<void(bool)> on_active_change;
    // Asked with the address of each new-window request (a link with a
    // target, window.open); the view itself never opens a second window.
    std::function<void(const std::string& uri)> on_new_window;
};

class MainWindow {
public:
    static Result<std::unique_ptr<MainWindow>> create(WebKitWebContext* context,
                                                      MainWindowSettings settings);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    WebKitWebView* web_view() const { return view_; }
    GtkWindow* window() const { return window_; }
    void load(const std::string& uri);
    // Shows the window, iconified when asked ("Start Minimized").
    void show(bool iconified = false);
    // Hands the window to the window manager's interactive move, as a press
    // on a title bar does; the primary button must be held.
    Status begin_move_drag();

private:
    explicit MainWindow(MainWindowSettings settings) : settings_(std::move(settings)) {}
    static void on_is_active(GObject* window, GParamSpec*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);

    MainWindowSettings settings_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

} // namespace kestrelon
