#include "platform/gnome/gnome_shell_clipboard.h"

#include "platform/gnome/gnome_shell_window_source.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(GnomePasteFailureText, AShellWithoutThePasteObjectSaysHowToGetTheExtension) {
    // GDBus answers a missing object with UnknownMethod; a shell with no
    // extension at all, or one gone from the bus, with the others.
    for (const char* name :
         {"org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
          "org.freedesktop.DBus.Error.UnknownInterface",
          "org.freedesktop.DBus.Error.UnknownProperty", "org.freedesktop.DBus.Error.InvalidArgs",
          "org.freedesktop.DBus.Error.ServiceUnknown",
          "org.freedesktop.DBus.Error.NameHasNoOwner"}) {
        const std::string text =
            gnome_paste_failure_text("Save", name, "Object does not exist at path");
        EXPECT_NE(text.find(std::string("gnome-extensions enable ") + kGnomeFocusExtensionUuid),
                  std::string::npos)
            << name << ": " << text;
        EXPECT_NE(text.find("log out and back in"), std::string::npos) << name << ": " << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << name << ": " << text;
    }
}

TEST(GnomePasteFailureText, TheExtensionsOwnFailureKeepsItsFirstLineAndTheMethod) {
    struct Case {
        const char* desc;
        const char* method;
        const char* name;
        const char* message;
        const char* want;
    };
    const Case cases[] = {
        {"no window asked", "WaitPasted", "dev.kestrelon.Paste.Error.NotPasted",
         "no window asked for the text within 3000 ms",
         "GNOME Shell's WaitPasted failed: no window asked for the text within 3000 ms"},
        {"a timeout, with no error name", "Save", "", "Timeout was reached",
         "GNOME Shell's Save failed: Timeout was reached"},
        {"a message of several lines", "Offer", "org.gnome.gjs.JSError.Error",
         "TypeError: x is undefined\nstack line 1\nstack line 2",
         "GNOME Shell's Offer failed: TypeError: x is undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gnome_paste_failure_text(c.method, c.name, c.message), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
