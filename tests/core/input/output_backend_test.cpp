#include "core/input/output_backend.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrelon {
namespace {

struct Session {
    std::map<std::string, std::string> environment;
    std::optional<std::vector<std::string>> globals;
    std::string wayland_error;
    bool gnome_internal_input = false;
};

SessionFacts facts_of(const Session& session) {
    SessionFacts facts =
        session_facts_from([&](std::string_view name) -> std::optional<std::string> {
            auto found = session.environment.find(std::string(name));
            if (found == session.environment.end())
                return std::nullopt;
            return found->second;
        });
    facts.wayland_globals = session.globals;
    facts.wayland_error = session.wayland_error;
    facts.gnome_internal_input = session.gnome_internal_input;
    return facts;
}

const std::vector<std::string> kPlainCompositor{"wl_compositor", "wl_seat", "xdg_wm_base"};
const std::vector<std::string> kWlrootsCompositor{"wl_compositor", "wl_seat",
                                                  "zwp_virtual_keyboard_manager_v1",
                                                  "zwlr_virtual_pointer_manager_v1"};

struct Case {
    const char* desc;
    Session session;
    std::optional<OutputBackend> want;
    std::string want_text;
};

TEST(OutputBackend, ChoosesThePathThatServesTheSession) {
    const Case cases[] = {
        {"a wlroots compositor's virtual keyboard",
         {{{"WAYLAND_DISPLAY", "wayland-1"}}, kWlrootsCompositor, ""},
         OutputBackend::Wlroots,
         "the wlroots virtual keyboard (zwp_virtual_keyboard_manager_v1)"},
        {"a Wayland path wins over XWayland",
         {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, kWlrootsCompositor, ""},
         OutputBackend::Wlroots,
         "the wlroots virtual keyboard (zwp_virtual_keyboard_manager_v1)"},
        {"an X11 session keeps XTest",
         {{{"DISPLAY", ":0"}}, std::nullopt, ""},
         OutputBackend::X11,
         "XTest on the X display"},
        {"an empty WAYLAND_DISPLAY is no Wayland session",
         {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}}, std::nullopt, ""},
         OutputBackend::X11,
         "XTest on the X display"},
        {"XWayland is the last resort of a Wayland session, and says what it reaches",
         {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, kPlainCompositor, ""},
         OutputBackend::X11,
         "XTest on the X display :1 (only X11 windows of this Wayland session get keys)"},
        {"a Wayland session without any path names what is missing",
         {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "sway"}},
          kPlainCompositor,
          ""},
         std::nullopt,
         "Keys cannot reach the focused window in the Wayland session wayland-1 (sway): the "
         "compositor offers no zwp_virtual_keyboard_manager_v1, the desktop is not KDE Plasma, the "
         "desktop is not GNOME, DISPLAY is not set for XTest"},
        {"KDE Plasma: KWin's fake input, not XWayland",
         {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
          kPlainCompositor,
          ""},
         OutputBackend::Kde,
         "KWin's fake input (org_kde_kwin_fake_input)"},
        {"GNOME in a desktop list: the portal",
         {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
          kPlainCompositor,
          ""},
         OutputBackend::GnomePortal,
         "the remote-desktop portal (org.freedesktop.portal.RemoteDesktop)"},
        {"GNOME opted in to Mutter's internal interface",
         {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
          kPlainCompositor,
          "",
          true},
         OutputBackend::GnomeInternal,
         "Mutter's internal remote desktop (org.gnome.Mutter.RemoteDesktop)"},
        {"the GNOME opt-in means nothing on KDE",
         {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
          kPlainCompositor,
          "",
          true},
         OutputBackend::Kde,
         "KWin's fake input (org_kde_kwin_fake_input)"},
        {"the GNOME opt-in is no path in a wlroots session",
         {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "sway"}},
          kPlainCompositor,
          "",
          true},
         std::nullopt,
         "Keys cannot reach the focused window in the Wayland session wayland-1 (sway): the "
         "compositor offers no zwp_virtual_keyboard_manager_v1, the desktop is not KDE Plasma, the "
         "desktop is not GNOME, DISPLAY is not set for XTest"},
        {"an X11 GNOME session keeps XTest",
         {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, std::nullopt, ""},
         OutputBackend::X11,
         "XTest on the X display"},
        {"an unreachable compositor is named with its error",
         {{{"WAYLAND_DISPLAY", "wayland-9"}}, std::nullopt, "No such file or directory"},
         std::nullopt,
         "Keys cannot reach the focused window in the Wayland session wayland-9: cannot connect "
         "to wayland-9 (No such file or directory), DISPLAY is not set for XTest"},
        {"no session at all",
         {{}, std::nullopt, ""},
         std::nullopt,
         "Keys cannot reach the focused window in no graphical session (neither WAYLAND_DISPLAY "
         "nor DISPLAY is set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        OutputChoice choice = choose_output_backend(facts_of(c.session));
        EXPECT_EQ(choice.backend, c.want);
        EXPECT_EQ(choice.text, c.want_text);
    }
}

TEST(OutputBackend, WaylandOnlyRowsNeverServeAnX11Session) {
    // Even a compositor's globals left over from elsewhere do not make an X11
    // session's keys go through a Wayland path.
    Session x11{
        {{"DISPLAY", ":0"}}, std::vector<std::string>{"zwp_virtual_keyboard_manager_v1"}, ""};
    SessionFacts facts = facts_of(x11);
    for (const OutputBackendRow& row : output_backend_rows()) {
        if (row.wayland_only) {
            EXPECT_NE(choose_output_backend(facts).backend, row.backend);
        }
    }
    EXPECT_EQ(choose_output_backend(facts).backend, OutputBackend::X11);
}

TEST(OutputBackend, RouteLineNamesThePathOrWhyThereIsNone) {
    EXPECT_EQ(keys_route_line(OutputChoice{OutputBackend::X11, "XTest on the X display"}),
              "⌨ Keys go to the focused window through: XTest on the X display");
    EXPECT_EQ(keys_route_line(OutputChoice{std::nullopt, "Keys cannot reach ..."}),
              "⌨ Keys go to the focused window through: nothing. Keys cannot reach ...");
}

TEST(SessionFacts, DesktopNamesAreAColonListComparedWithoutCase) {
    SessionFacts facts;
    facts.current_desktop = "ubuntu:GNOME";
    EXPECT_TRUE(facts.desktop_is("gnome"));
    EXPECT_TRUE(facts.desktop_is("Ubuntu"));
    EXPECT_FALSE(facts.desktop_is("gno"));
    EXPECT_FALSE(facts.desktop_is("KDE"));
    facts.current_desktop.reset();
    EXPECT_FALSE(facts.desktop_is("gnome"));
}

} // namespace
} // namespace kestrelon
