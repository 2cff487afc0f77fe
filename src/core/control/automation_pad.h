#pragma once

// The automation pad: at most one virtual controller that tests and scripts
// attach inside the running app and press through the control socket. This
// class keeps the rules (one pad at a time, all inputs released on
// connect, the refusal texts); the platform supplies the controller, which
// the engine's own controller library then sees like any other.
//
// Used only on the engine thread, which owns the controller library.

#include "core/control/pad_request.h"
#include "core/json.h"
#include "core/result.h"
#include "core/vocabulary.h"

#include <functional>
#include <memory>
#include <string>

namespace kestrelon {

inline constexpr std::string_view kPadAlreadyConnectedText =
    "the automation pad is already connected";
inline constexpr std::string_view kPadNotConnectedText = "the automation pad is not connected";

// A controller that exists only inside this process, in the
// controller-state conventions: sticks -1 to 1 with Y positive upwards,
// triggers 0 to 1. It starts with everything released and at 0; destroying
// it unplugs it.
class VirtualPad {
public:
    virtual ~VirtualPad() = default;
    virtual void set_button(ControllerButton button, bool pressed) = 0;
    virtual void set_axis(ControllerAxis axis, float value) = 0;
};

using VirtualPadFactory = std::function<Result<std::unique_ptr<VirtualPad>>(const std::string&)>;

class AutomationPad {
public:
    explicit AutomationPad(VirtualPadFactory factory) : factory_(std::move(factory)) {}

    // Answers true, or the refusal text.
    Result<Json> handle(const PadRequest& request);
    bool connected() const { return pad_ != nullptr; }

private:
    VirtualPadFactory factory_;
    std::unique_ptr<VirtualPad> pad_;
};

} // namespace kestrelon
