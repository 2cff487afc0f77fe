#include "core/window/window_source_choice.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

struct Case {
    const char* desc;
    SessionFacts facts;
    WindowSource want;
};

SessionFacts session(std::optional<std::string> wayland, std::optional<std::string> x11,
                     std::optional<std::string> sway_socket = std::nullopt) {
    SessionFacts facts;
    facts.wayland_display = std::move(wayland);
    facts.x11_display = std::move(x11);
    facts.sway_socket = std::move(sway_socket);
    return facts;
}

TEST(WindowSourceChoice, NeverAsksTheXServerAboutAWaylandSession) {
    const Case cases[] = {
        {"an X11 session asks the window manager", session(std::nullopt, ":0"), WindowSource::Ewmh},
        {"XWayland's DISPLAY does not make EWMH answer for Wayland", session("wayland-1", ":1"),
         WindowSource::None},
        {"no session", session(std::nullopt, std::nullopt), WindowSource::None},
        {"sway names its own windows", session("wayland-1", ":1", "/run/sway-ipc.sock"),
         WindowSource::SwayIpc},
        {"another wlroots compositor names the focus through foreign toplevels",
         [] {
             SessionFacts facts = session("wayland-1", std::nullopt);
             facts.wayland_globals = {{"wl_seat", "zwlr_foreign_toplevel_manager_v1"}};
             return facts;
         }(),
         WindowSource::ForeignToplevel},
        {"KDE Plasma on Wayland: KWin's window list",
         [] {
             SessionFacts facts = session("wayland-0", ":0");
             facts.current_desktop = "KDE";
             return facts;
         }(),
         WindowSource::PlasmaWindows},
        {"GNOME on X11 keeps EWMH",
         [] {
             SessionFacts facts = session(std::nullopt, ":0");
             facts.current_desktop = "GNOME";
             return facts;
         }(),
         WindowSource::Ewmh},
        {"a SWAYSOCK left in an X11 session's environment is ignored",
         session(std::nullopt, ":0", "/run/sway-ipc.sock"), WindowSource::Ewmh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(choose_window_source(c.facts).source, c.want);
    }
    for (const WindowSourceRow& row : window_source_rows()) {
        if (row.source == WindowSource::Ewmh) {
            EXPECT_EQ(row.session, SessionKind::X11);
        }
    }
}

TEST(WindowSourceChoice, LogLineSaysWhenNothingCanAnswer) {
    EXPECT_EQ(window_source_line(choose_window_source(session("wayland-1", std::nullopt))),
              "🪟 The focused window is named by: nothing in the Wayland session wayland-1 (the "
              "window context answers \"Unknown\")");
}

} // namespace
} // namespace kestrelon
