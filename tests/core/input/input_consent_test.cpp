#include "core/input/input_consent.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(InputConsent, EachStateHasItsNameAndLine) {
    struct Case {
        InputConsent consent;
        std::string_view want_state;
        std::string want_text;
    };
    const Case cases[] = {
        {{InputConsentState::NotAsked, ""},
         "not_asked",
         "GNOME will ask whether Kestrelon may use remote interaction: Kestrelon sends the "
         "controller's keys and mouse moves to the focused window through it"},
        {{InputConsentState::Asking, ""},
         "asking",
         "GNOME is asking whether Kestrelon may use remote interaction: Kestrelon sends the "
         "controller's keys and mouse moves to the focused window through it. Turn on \"Allow "
         "Remote Interaction\" and choose Share"},
        {{InputConsentState::Allowed, ""}, "allowed", ""},
        {{InputConsentState::Refused, ""},
         "refused",
         "Kestrelon cannot send keys until you allow remote interaction"},
        {{InputConsentState::Failed, "org.freedesktop.portal.RemoteDesktop.Start failed: boom"},
         "failed",
         "Kestrelon cannot send keys: GNOME could not ask for remote interaction "
         "(org.freedesktop.portal.RemoteDesktop.Start failed: boom)"},
        {{InputConsentState::Failed, ""},
         "failed",
         "Kestrelon cannot send keys: GNOME could not ask for remote interaction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_state);
        EXPECT_EQ(input_consent_state_name(c.consent.state), c.want_state);
        EXPECT_EQ(input_consent_text(c.consent), c.want_text);
        EXPECT_EQ(input_consent_json(c.consent),
                  (Json{{"state", std::string(c.want_state)}, {"text", c.want_text}}));
    }
}

} // namespace
} // namespace kestrelon
