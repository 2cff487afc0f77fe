#include "core/input/input_consent.h"

#include <array>

namespace kestrelon {
namespace {

struct ConsentRow {
    InputConsentState state;
    std::string_view name;
    // What the window says; the failure's detail follows a Failed row's text.
    std::string_view text;
};

constexpr std::array kConsentRows{
    ConsentRow{InputConsentState::NotAsked, "not_asked",
               "GNOME will ask whether Kestrelon may use remote interaction: Kestrelon sends the "
               "controller's keys and mouse moves to the focused window through it"},
    ConsentRow{InputConsentState::Asking, "asking",
               "GNOME is asking whether Kestrelon may use remote interaction: Kestrelon sends the "
               "controller's keys and mouse moves to the focused window through it. Turn on "
               "\"Allow Remote Interaction\" and choose Share"},
    ConsentRow{InputConsentState::Allowed, "allowed", ""},
    ConsentRow{InputConsentState::Refused, "refused", kRemoteInteractionRefusedText},
    ConsentRow{InputConsentState::Failed, "failed",
               "Kestrelon cannot send keys: GNOME could not ask for remote interaction"},
};

const ConsentRow& row_of(InputConsentState state) {
    return kConsentRows[static_cast<std::size_t>(state)];
}

} // namespace

static_assert([] {
    for (std::size_t i = 0; i < kConsentRows.size(); ++i) {
        if (static_cast<std::size_t>(kConsentRows[i].state) != i)
            return false;
    }
    return true;
}());

std::string input_consent_text(const InputConsent& consent) {
    std::string text(row_of(consent.state).text);
    if (consent.state == InputConsentState::Failed && !consent.detail.empty())
        text += " (" + consent.detail + ")";
    return text;
}

std::string_view input_consent_state_name(InputConsentState state) {
    return row_of(state).name;
}

Json input_consent_json(const InputConsent& consent) {
    return Json{{"state", std::string(input_consent_state_name(consent.state))},
                {"text", input_consent_text(consent)}};
}

} // namespace kestrelon
