#include "core/control/automation_pad.h"
#include "core/control/pad_mailbox.h"
#include "core/control/pad_request.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrelon {
namespace {

TEST(PadRequest, RefusesUnknownInputsAndValuesOutOfRange) {
    struct Case {
        const char* desc;
        Json inputs;
        std::string error;
    };
    const Case cases[] = {
        {"unknown input", {{"south", 1}, {"jump", 1}}, "Unknown pad input: jump"},
        {"name in the wrong case", {{"South", 1}}, "Unknown pad input: South"},
        {"engine input, not a controller input",
         {{"left_stick_up", 1}},
         "Unknown pad input: left_stick_up"},
        {"button half pressed",
         {{"south", 0.5}},
         "Invalid value for south: 0.5 (a button takes 0 or 1)"},
        {"button as 2", {{"east", 2}}, "Invalid value for east: 2 (a button takes 0 or 1)"},
        {"stick past -1", {{"left_x", -1.5}}, "Invalid value for left_x: -1.5 (from -1 to 1)"},
        {"trigger below 0",
         {{"left_trigger", -0.1}},
         "Invalid value for left_trigger: -0.1 (from 0 to 1)"},
        {"the text of a number",
         {{"left_x", "0.5"}},
         "Invalid value for left_x: \"0.5\" (not a number)"},
        {"a button as text", {{"south", "1"}}, "Invalid value for south: \"1\" (not a number)"},
        {"a stick as a boolean",
         {{"left_x", true}},
         "Invalid value for left_x: true (not a number)"},
        {"null", {{"south", nullptr}}, "Invalid value for south: null (not a number)"},
        {"no inputs", Json::object(),
         "app:pad_set: \"inputs\" must be an object naming at least one input"},
    };
    for (const Case& c : cases) {
        auto request = parse_pad_request(kPadSetCommand, Json{{"inputs", c.inputs}});
        ASSERT_FALSE(request) << c.desc;
        EXPECT_EQ(request.error(), c.error) << c.desc;
    }
}

TEST(PadRequest, ReadsNumbersAndButtonBooleans) {
    auto request = parse_pad_request(kPadSetCommand, Json{{"inputs",
                                                           {{"south", 1},
                                                            {"dpad_left", false},
                                                            {"north", true},
                                                            {"left_y", -1},
                                                            {"right_trigger", 0.25}}}});
    ASSERT_TRUE(request) << request.error();
    const auto& inputs = std::get<PadSet>(*request).inputs;
    ASSERT_EQ(inputs.size(), 5u);
    EXPECT_EQ(std::get<ControllerButton>(inputs[0].input), ControllerButton::South);
    EXPECT_EQ(inputs[0].value, 1.0f);
    EXPECT_EQ(std::get<ControllerButton>(inputs[1].input), ControllerButton::DpadLeft);
    EXPECT_EQ(inputs[1].value, 0.0f);
    EXPECT_EQ(std::get<ControllerButton>(inputs[2].input), ControllerButton::North);
    EXPECT_EQ(inputs[2].value, 1.0f);
    EXPECT_EQ(std::get<ControllerAxis>(inputs[3].input), ControllerAxis::LeftY);
    EXPECT_EQ(inputs[3].value, -1.0f);
    EXPECT_EQ(inputs[4].value, 0.25f);

    auto named = parse_pad_request(kPadConnectCommand, Json{{"name", "Test pad"}});
    ASSERT_TRUE(named);
    EXPECT_EQ(std::get<PadConnect>(*named).name, "Test pad");
    auto unnamed = parse_pad_request(kPadConnectCommand, Json::object());
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(std::get<PadConnect>(*unnamed).name, "Kestrelon Automation Pad");
    EXPECT_FALSE(parse_pad_request(kPadConnectCommand, Json{{"name", 3}}));
}

TEST(PadRequest, TypedTextBecomesTheValueItSpells) {
    struct Case {
        std::string text;
        Json value;
    };
    const Case cases[] = {
        {"0.5", 0.5},
        {"-1", -1},
        {"1e-400", 0.0}, // too small for a double: as good as 0
        {".5", 0.5},
        {"true", true},
        {"false", false},
        {"up", "up"},
        {"0.5x", "0.5x"},
        {"", ""},
        {"nan", "nan"},
        {"1e400", "1e400"}, // too large: stays text, refused as
                            // not a number
        {"\xff", "\xff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pad_value_from_text(c.text), c.value) << c.text;

    // Typed text goes through the same rule as a socket client's numbers.
    auto tiny = parse_pad_request(kPadSetCommand,
                                  Json{{"inputs", {{"left_x", pad_value_from_text("1e-400")}}}});
    ASSERT_TRUE(tiny) << tiny.error();
    EXPECT_EQ(std::get<PadSet>(*tiny).inputs.at(0).value, 0.0f);
    auto word = parse_pad_request(kPadSetCommand,
                                  Json{{"inputs", {{"right_y", pad_value_from_text("up")}}}});
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error(), "Invalid value for right_y: \"up\" (not a number)");
}

// Records what the automation pad does to its controller.
struct PadLog {
    std::vector<std::string> lines;
};

class RecordingPad final : public VirtualPad {
public:
    explicit RecordingPad(PadLog& log) : log_(log) {}
    ~RecordingPad() override { log_.lines.push_back("unplugged"); }
    void set_button(ControllerButton button, bool pressed) override {
        log_.lines.push_back(std::string(to_string(button)) + (pressed ? " down" : " up"));
    }
    void set_axis(ControllerAxis axis, float value) override {
        log_.lines.push_back(std::string(to_string(axis)) + " " + std::to_string(value));
    }

private:
    PadLog& log_;
};

VirtualPadFactory recording_factory(PadLog& log) {
    return [&log](const std::string& name) -> Result<std::unique_ptr<VirtualPad>> {
        if (name == "broken")
            return fail("no virtual devices here");
        log.lines.push_back("plugged " + name);
        return std::unique_ptr<VirtualPad>(new RecordingPad(log));
    };
}

Result<Json> handle(AutomationPad& pad, std::string_view command, const Json& arguments) {
    return pad.handle(parse_pad_request(command, arguments).value());
}

TEST(AutomationPad, OnePadAtATime) {
    PadLog log;
    AutomationPad pad(recording_factory(log));
    const Json press{{"inputs", {{"south", 1}, {"left_x", -0.5}}}};

    EXPECT_EQ(handle(pad, kPadSetCommand, press), fail("the automation pad is not connected"));
    EXPECT_EQ(handle(pad, kPadDisconnectCommand, {}), fail("the automation pad is not connected"));
    EXPECT_EQ(handle(pad, kPadConnectCommand, {{"name", "broken"}}),
              fail("Could not connect the automation pad: no virtual devices here"));
    EXPECT_EQ(handle(pad, kPadConnectCommand, {}), Json(true));
    EXPECT_EQ(handle(pad, kPadConnectCommand, {}), fail("the automation pad is already connected"));
    EXPECT_EQ(handle(pad, kPadSetCommand, press), Json(true));
    EXPECT_EQ(handle(pad, kPadDisconnectCommand, {}), Json(true));
    EXPECT_FALSE(pad.connected());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"plugged Kestrelon Automation Pad", "south down",
                                                   "left_x -0.500000", "unplugged"}));
}

TEST(PadMailbox, ServesInOrderOnTheServingThreadAndAnswersLeftovers) {
    PadLog log;
    std::vector<std::string> answers;
    std::mutex mutex;
    auto record = [&](Result<Json> answer) {
        std::lock_guard lock(mutex);
        answers.push_back(answer ? answer->dump() : answer.error());
    };
    {
        PadMailbox mailbox;
        AutomationPad pad(recording_factory(log));
        std::thread poster([&] {
            mailbox.post(PadConnect{"Pad"}, record);
            mailbox.post(PadDisconnect{}, record);
        });
        poster.join();
        mailbox.serve(pad);
        mailbox.serve(pad); // nothing left: no answer twice
        mailbox.post(PadDisconnect{}, record);
    }
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "true", "true",
                           "the automation pad is not available: the mapping engine stopped"}));
}

} // namespace
} // namespace kestrelon
