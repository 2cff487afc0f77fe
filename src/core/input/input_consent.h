#pragma once

// Whether the desktop lets Kestrelon send keys, on desktops where the user
// must allow it first (GNOME's remote-desktop portal shows a dialog): the
// state, the one line the window and the log show for it, and the page's
// JSON form. The platform that asks implements InputConsentPrompt.
//
//     InputConsent consent{InputConsentState::Refused};
//     input_consent_text(consent); // "Kestrelon cannot send keys until you allow ..."

#include "core/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrelon {

enum class InputConsentState : std::uint8_t {
    NotAsked, // the window has not asked yet
    Asking,   // the desktop's dialog is open
    Allowed,  // keys can be sent
    Refused,  // the user said no (or closed the dialog)
    Failed,   // the desktop could not ask (no portal, an error on the way)
};

struct InputConsent {
    InputConsentState state = InputConsentState::NotAsked;
    // Failed: the desktop's one-line error.
    std::string detail;
};

inline constexpr std::string_view kRemoteInteractionRefusedText =
    "Kestrelon cannot send keys until you allow remote interaction";

// The line the window shows (and sinks fail with) in each state; empty when
// keys can be sent.
std::string input_consent_text(const InputConsent& consent);

// "not_asked", "asking", "allowed", "refused", "failed".
std::string_view input_consent_state_name(InputConsentState state);

// {"state": "refused", "text": "Kestrelon cannot send keys ..."}, for the page.
Json input_consent_json(const InputConsent& consent);

// The desktop's consent dialog. ask() returns at once; the answer arrives
// through the change callback, which may run on any thread.
class InputConsentPrompt {
public:
    virtual ~InputConsentPrompt() = default;
    virtual InputConsent consent() const = 0;
    // Opens the dialog unless it is open or keys are already allowed.
    virtual void ask() = 0;
    // Replaces the callback told of every change of state.
    virtual void on_change(std::function<void(const InputConsent&)> callback) = 0;
};

} // namespace kestrelon
