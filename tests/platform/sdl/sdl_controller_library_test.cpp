#include "platform/sdl/sdl_controller_library.h"
#include "platform/sdl/sdl_virtual_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrelon {
namespace {

using Kind = ControllerEvent::Kind;

std::unique_ptr<SdlControllerLibrary> create_library() {
    auto library = SdlControllerLibrary::create();
    EXPECT_TRUE(library.has_value()) << library.error();
    return library ? std::move(*library) : nullptr;
}

std::unique_ptr<SdlVirtualController> attach(const std::string& name,
                                             VirtualControllerIds ids = {}) {
    auto pad = SdlVirtualController::attach(name, ids);
    EXPECT_TRUE(pad.has_value()) << pad.error();
    return pad ? std::move(*pad) : nullptr;
}

// Takes every pending event, as the engine does at the start of a tick, and
// keeps the ones the engine looks at.
std::vector<ControllerEvent> drain(ControllerLibrary& library) {
    std::vector<ControllerEvent> seen;
    while (auto event = library.next_event()) {
        if (event->kind != Kind::Other)
            seen.push_back(*event);
    }
    return seen;
}

std::vector<std::int64_t> connected_ids(ControllerLibrary& library) {
    std::vector<std::int64_t> ids;
    for (const auto& controller : library.controllers()) {
        if (controller.connected)
            ids.push_back(controller.id);
    }
    return ids;
}

constexpr GamepadButton kReadableButtons[] = {
    GamepadButton::South,     GamepadButton::East,         GamepadButton::North,
    GamepadButton::West,      GamepadButton::LeftShoulder, GamepadButton::RightShoulder,
    GamepadButton::Select,    GamepadButton::Start,        GamepadButton::Mode,
    GamepadButton::LeftStick, GamepadButton::RightStick,   GamepadButton::DpadUp,
    GamepadButton::DpadDown,  GamepadButton::DpadLeft,     GamepadButton::DpadRight,
};

class SdlControllerLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = create_library();
        ASSERT_NE(library, nullptr);
        pad = attach("Virtual Pad");
        ASSERT_NE(pad, nullptr);
        drain(*library);
        ASSERT_EQ(connected_ids(*library).size(), 1u);
        id = library->controllers().front().id;
    }

    std::unique_ptr<SdlControllerLibrary> library;
    std::unique_ptr<SdlVirtualController> pad;
    std::int64_t id = 0;
};

TEST_F(SdlControllerLibraryTest, EachButtonReadsAsItsGamepadButton) {
    struct Case {
        SDL_GameControllerButton pressed;
        GamepadButton want;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
        {SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
        {SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
        {SDL_CONTROLLER_BUTTON_X, GamepadButton::West},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Select},
        {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
        {SDL_CONTROLLER_BUTTON_GUIDE, GamepadButton::Mode},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftStick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightStick},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DpadRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.pressed));
        pad->set_button(c.pressed, true);
        drain(*library);
        for (GamepadButton button : kReadableButtons) {
            auto reading = library->button(id, button);
            ASSERT_TRUE(reading.has_value());
            bool want = button == c.want;
            EXPECT_EQ(reading->pressed, want) << static_cast<int>(button);
            EXPECT_EQ(reading->value, want ? 1.0f : 0.0f);
        }
        pad->set_button(c.pressed, false);
        drain(*library);
        EXPECT_FALSE(library->button(id, c.want)->pressed);
    }
}

TEST_F(SdlControllerLibraryTest, ButtonsAndAxesSdlLacksAreAbsent) {
    for (GamepadButton button :
         {GamepadButton::Unknown, GamepadButton::LeftTrigger2, GamepadButton::RightTrigger2})
        EXPECT_FALSE(library->button(id, button).has_value()) << static_cast<int>(button);
    for (GamepadAxis axis : {GamepadAxis::DpadX, GamepadAxis::DpadY})
        EXPECT_FALSE(library->axis(id, axis).has_value()) << static_cast<int>(axis);
    EXPECT_FALSE(library->button(id + 100, GamepadButton::South).has_value());
    EXPECT_FALSE(library->axis(id + 100, GamepadAxis::LeftX).has_value());
}

TEST_F(SdlControllerLibraryTest, AxesAreNormalisedWithYPositiveUpwards) {
    struct Case {
        const char* desc;
        SDL_GameControllerAxis moved;
        std::int16_t raw;
        GamepadAxis read;
        float want;
    };
    const Case cases[] = {
        {"left stick at rest", SDL_CONTROLLER_AXIS_LEFTX, 0, GamepadAxis::LeftX, 0.0f},
        {"left stick fully right", SDL_CONTROLLER_AXIS_LEFTX, 32767, GamepadAxis::LeftX, 1.0f},
        {"left stick fully left", SDL_CONTROLLER_AXIS_LEFTX, -32768, GamepadAxis::LeftX, -1.0f},
        {"left stick fully up", SDL_CONTROLLER_AXIS_LEFTY, -32768, GamepadAxis::LeftY, 1.0f},
        {"left stick fully down", SDL_CONTROLLER_AXIS_LEFTY, 32767, GamepadAxis::LeftY, -1.0f},
        {"right stick half right", SDL_CONTROLLER_AXIS_RIGHTX, 16384, GamepadAxis::RightX, 0.5f},
        {"right stick half up", SDL_CONTROLLER_AXIS_RIGHTY, -16384, GamepadAxis::RightY, 0.5f},
        {"right stick fully down", SDL_CONTROLLER_AXIS_RIGHTY, 32767, GamepadAxis::RightY, -1.0f},
        {"left trigger at rest", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, GamepadAxis::LeftTrigger,
         0.0f},
        {"left trigger fully in", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, GamepadAxis::LeftTrigger,
         1.0f},
        {"right trigger half in", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384,
         GamepadAxis::RightTrigger, 0.5f},
    };
    for (const auto& c : cases) {
        pad->set_axis(c.moved, c.raw);
        drain(*library);
        auto value = library->axis(id, c.read);
        ASSERT_TRUE(value.has_value()) << c.desc;
        EXPECT_NEAR(*value, c.want, 0.001f) << c.desc;
        pad->set_axis(c.moved, 0);
    }
}

TEST(SdlControllerLibrary, HotPlugAnnouncesControllersAndFallsBackToTheNextOne) {
    auto library = create_library();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(drain(*library).empty());
    EXPECT_TRUE(library->controllers().empty());

    auto first = attach("First Pad");
    auto second = attach("Second Pad");
    std::string first_id = gamepad_debug_id(first->instance_id());
    std::string second_id = gamepad_debug_id(second->instance_id());
    auto events = drain(*library);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Connected);
    EXPECT_EQ(events[0].controller, first_id);
    EXPECT_EQ(events[1].kind, Kind::Connected);
    EXPECT_EQ(events[1].controller, second_id);

    auto listed = library->controllers();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_LT(listed[0].id, listed[1].id);
    EXPECT_EQ(listed[0].debug_id, first_id);
    EXPECT_EQ(listed[0].name, "First Pad");
    EXPECT_TRUE(listed[0].connected);
    EXPECT_EQ(listed[1].name, "Second Pad");
    // A virtual device cannot report a power level.
    EXPECT_EQ(listed[0].power.kind, ControllerPower::Kind::Unknown);

    second->set_button(SDL_CONTROLLER_BUTTON_A, true);
    first->set_button(SDL_CONTROLLER_BUTTON_A, true);
    drain(*library);
    first->detach();
    events = drain(*library);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Disconnected);
    EXPECT_EQ(events[0].controller, first_id);
    listed = library->controllers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Second Pad");
    EXPECT_TRUE(library->button(listed[0].id, GamepadButton::South)->pressed);

    // A controller plugged in again gets a fresh, higher id.
    auto third = attach("First Pad");
    events = drain(*library);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].controller, gamepad_debug_id(third->instance_id()));
    EXPECT_GT(third->instance_id(), second->instance_id());
}

TEST(SdlControllerLibrary, ControllersPresentAtStartAreListedWithoutAConnectedEvent) {
    auto pad = attach("Early Pad");
    ASSERT_NE(pad, nullptr);
    auto library = create_library();
    ASSERT_NE(library, nullptr);
    auto listed = library->controllers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Early Pad");
    EXPECT_EQ(listed[0].debug_id, gamepad_debug_id(pad->instance_id()));
    EXPECT_TRUE(drain(*library).empty());
}

TEST(SdlControllerLibrary, MappingFromTheEnvironmentRenamesAndRemaps) {
    // SDL reads the variable when its joystick subsystem starts, and the
    // GUID is only known once a device exists: learn it from a first device,
    // then plug an identical one in after the library has started.
    const VirtualControllerIds ids{.vendor = 0x1234, .product = 0x5678};
    std::string guid = attach("Generic Pad", ids)->guid();
    std::string mapping = guid + ",Kestrel Test Pad,a:b1,b:b0,leftx:a0,lefty:a1,";
    ::setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    auto library = create_library();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    ASSERT_NE(library, nullptr);
    auto pad = attach("Generic Pad", ids);
    ASSERT_NE(pad, nullptr);
    drain(*library);

    auto listed = library->controllers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Kestrel Test Pad");
    pad->set_button(SDL_CONTROLLER_BUTTON_B, true); // raw button 1
    drain(*library);
    EXPECT_TRUE(library->button(listed[0].id, GamepadButton::South)->pressed);
    EXPECT_FALSE(library->button(listed[0].id, GamepadButton::East)->pressed);
    // The mapping names no shoulder buttons.
    EXPECT_FALSE(library->button(listed[0].id, GamepadButton::LeftShoulder).has_value());
}

TEST(SdlControllerLibrary, PowerLevelsReadAsBatteryPercentages) {
    using PowerKind = ControllerPower::Kind;
    struct Case {
        SDL_JoystickPowerLevel level;
        PowerKind kind;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {SDL_JOYSTICK_POWER_UNKNOWN, PowerKind::Unknown, std::nullopt},
        {SDL_JOYSTICK_POWER_WIRED, PowerKind::Wired, std::nullopt},
        {SDL_JOYSTICK_POWER_EMPTY, PowerKind::Discharging, 5},
        {SDL_JOYSTICK_POWER_LOW, PowerKind::Discharging, 20},
        {SDL_JOYSTICK_POWER_MEDIUM, PowerKind::Discharging, 70},
        {SDL_JOYSTICK_POWER_FULL, PowerKind::Discharging, 100},
        {SDL_JOYSTICK_POWER_MAX, PowerKind::Charged, std::nullopt},
    };
    for (const auto& c : cases) {
        auto power = controller_power_of(c.level);
        EXPECT_EQ(power.kind, c.kind) << c.level;
        EXPECT_EQ(power.percent, c.percent) << c.level;
    }
}

} // namespace
} // namespace kestrelon
