#include "core/engine/timeline_simulation.h"

#include "core/engine/controller_inputs.h"
#include "core/engine/engine_shared.h"
#include "core/engine/engine_tick.h"
#include "core/engine/scripted_controller_library.h"
#include "core/input/recording_input_sink.h"
#include "core/log_sink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace kestrelon {
namespace {

constexpr std::int64_t kControllerId = 0;
constexpr std::string_view kControllerName = "Kestrelon Simulated Controller";
constexpr std::string_view kFailKeyPrefix = "fail-key:";

std::string at(std::string_view path, std::string_view text) {
    return std::string(path) + ": " + std::string(text);
}

Result<bool> boolean(const Json& value, std::string_view path) {
    if (!value.is_boolean())
        return fail(at(path, "expected true or false"));
    return value.get<bool>();
}

Result<double> time_ms(const Json& value, std::string_view path) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        return fail(at(path, "expected a non-negative number of milliseconds"));
    return value.get<double>();
}

Result<Profile> profile(const Json& value, std::string_view path) {
    if (!value.is_string())
        return fail(at(path, "expected a profile id"));
    const auto parsed = parse_profile(value.get_ref<const std::string&>());
    if (!parsed)
        return fail(at(path, "Unknown profile id: " + value.get<std::string>()));
    return *parsed;
}

Result<TerminalVariant> variant(const Json& value, std::string_view path) {
    if (!value.is_string())
        return fail(at(path, "expected a terminal variant id"));
    const auto parsed = parse_terminal_variant(value.get_ref<const std::string&>());
    if (!parsed)
        return fail(at(path, "Unknown terminal variant: " + value.get<std::string>()));
    return *parsed;
}

Result<std::vector<Profile>> profile_list(const Json& value, std::string_view path) {
    if (!value.is_array())
        return fail(at(path, "expected an array of profile ids"));
    std::vector<Profile> profiles;
    for (const Json& item : value)
        profiles.push_back(TRY(profile(item, path)));
    return profiles;
}

Result<std::map<ControllerButton, bool>> buttons(const Json& value, std::string_view path) {
    if (!value.is_object())
        return fail(at(path, "expected an object of button names"));
    std::map<ControllerButton, bool> result;
    for (const auto& [name, pressed] : value.items()) {
        const auto button = parse_controller_button(name);
        if (!button)
            return fail(at(path, "unknown button: " + name));
        result[*button] = TRY(boolean(pressed, std::string(path) + "." + name));
    }
    return result;
}

// Values beyond the float range become infinities instead of undefined
// conversions.
float narrowed(double value) {
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

Result<std::map<ControllerAxis, std::optional<float>>> axes(const Json& value,
                                                            std::string_view path) {
    if (!value.is_object())
        return fail(at(path, "expected an object of axis names"));
    std::map<ControllerAxis, std::optional<float>> result;
    for (const auto& [name, reading] : value.items()) {
        const auto axis = parse_controller_axis(name);
        if (!axis)
            return fail(at(path, "unknown axis: " + name));
        if (reading.is_null()) {
            result[*axis] = std::nullopt;
            continue;
        }
        if (!reading.is_number())
            return fail(at(std::string(path) + "." + name, "expected a number or null"));
        result[*axis] = narrowed(reading.get<double>());
    }
    return result;
}

Result<std::string> synth_command(const Json& value, std::string_view path) {
    if (!value.is_string())
        return fail(at(path, "expected \"unavailable\", \"fail-key:NAME\" or \"ok\""));
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "unavailable" || text == "ok" ||
        (text.starts_with(kFailKeyPrefix) && text.size() > kFailKeyPrefix.size()))
        return text;
    return fail(at(path, "expected \"unavailable\", \"fail-key:NAME\" or \"ok\", got " + text));
}

Result<TimelineStep> step(const Json& value, const std::string& path) {
    if (!value.is_object())
        return fail(at(path, "expected an object"));
    if (!value.contains("at"))
        return fail(at(path, "missing \"at\""));
    TimelineStep parsed;
    for (const auto& [key, member] : value.items()) {
        const std::string member_path = path + "." + key;
        if (key == "at")
            parsed.at_ms = TRY(time_ms(member, member_path));
        else if (key == "buttons")
            parsed.buttons = TRY(buttons(member, member_path));
        else if (key == "axes")
            parsed.axes = TRY(axes(member, member_path));
        else if (key == "profile")
            parsed.profile = TRY(profile(member, member_path));
        else if (key == "variant")
            parsed.variant = TRY(variant(member, member_path));
        else if (key == "optimized")
            parsed.optimized = TRY(profile_list(member, member_path));
        else if (key == "enabled")
            parsed.enabled = TRY(boolean(member, member_path));
        else if (key == "connected")
            parsed.connected = TRY(boolean(member, member_path));
        else if (key == "synth")
            parsed.synth = TRY(synth_command(member, member_path));
        else
            return fail(at(path, "unknown member \"" + key + "\""));
    }
    return parsed;
}

// Emits log lines as they are written, stamped with the current tick time.
class TimelineLogSink final : public LogSink {
public:
    TimelineLogSink(const std::function<void(const Json&)>& emit, const std::int64_t& now_ms)
        : emit_(emit), now_ms_(now_ms) {}
    void info(std::string_view line) override { write(line); }
    void error(std::string_view line) override { write(line); }

private:
    void write(std::string_view line) {
        Json json = Json::object();
        json["t"] = now_ms_;
        json["stderr"] = std::string(line);
        emit_(json);
    }
    const std::function<void(const Json&)>& emit_;
    const std::int64_t& now_ms_;
};

// The simulated controller: what the script says is pressed, applied to the
// scripted library whenever the controller is connected.
class SimulatedPad {
public:
    explicit SimulatedPad(ScriptedControllerLibrary& library) : library_(library) {}

    void connect() {
        if (connected_)
            return;
        connected_ = true;
        library_.connect(kControllerId, std::string(kControllerName));
        for (const auto& [button, pressed] : buttons_)
            library_.set_button(kControllerId, library_button(button), pressed);
        for (const auto& [axis, value] : axes_)
            library_.set_axis(kControllerId, library_axis(axis), value);
    }
    void disconnect() {
        if (!connected_)
            return;
        connected_ = false;
        library_.disconnect(kControllerId);
    }
    void set_button(ControllerButton button, bool pressed) {
        buttons_[button] = pressed;
        if (connected_)
            library_.set_button(kControllerId, library_button(button), pressed);
    }
    void set_axis(ControllerAxis axis, std::optional<float> value) {
        if (value)
            axes_[axis] = *value;
        else
            axes_.erase(axis);
        if (connected_)
            library_.set_axis(kControllerId, library_axis(axis), value);
    }

private:
    ScriptedControllerLibrary& library_;
    bool connected_ = false;
    std::map<ControllerButton, bool> buttons_;
    std::map<ControllerAxis, float> axes_;
};

void set_optimized(EngineShared& shared, const std::vector<Profile>& optimized) {
    for (Profile profile : kAllProfiles) {
        const bool listed =
            std::find(optimized.begin(), optimized.end(), profile) != optimized.end();
        shared.set_adapter_mode(profile, listed ? AdapterMode::Optimized : AdapterMode::Native);
    }
}

void apply_synth(InputRecording& recording, const std::string& command) {
    if (command == "unavailable") {
        recording.creation_unavailable = true;
    } else if (command == "ok") {
        recording.creation_unavailable = false;
        recording.failing_key.reset();
    } else {
        recording.failing_key = command.substr(kFailKeyPrefix.size());
    }
}

void apply_step(const TimelineStep& step, EngineShared& shared, SimulatedPad& pad,
                InputRecording& recording) {
    for (const auto& [button, pressed] : step.buttons)
        pad.set_button(button, pressed);
    for (const auto& [axis, value] : step.axes)
        pad.set_axis(axis, value);
    if (step.profile)
        shared.set_active_profile(*step.profile);
    if (step.variant)
        shared.set_terminal_variant(*step.variant);
    if (step.optimized)
        set_optimized(shared, *step.optimized);
    if (step.enabled)
        shared.set_enabled(*step.enabled);
    if (step.connected)
        *step.connected ? pad.connect() : pad.disconnect();
    if (step.synth)
        apply_synth(recording, *step.synth);
}

// Sent input is described in its Windows shape: keys by the synthesiser's
// name, the wheel as -120 per notch down.
Json input_record_json(const WindowsInput& record, std::int64_t now_ms) {
    Json json = Json::object();
    json["t"] = now_ms;
    if (const auto* keyboard = std::get_if<KeyboardInput>(&record)) {
        json["key"] = recorded_key_name(*keyboard);
        json["down"] = (keyboard->flags & key_flags::kKeyUp) == 0;
        return json;
    }
    const auto& mouse = std::get<MouseInput>(record);
    if (mouse.flags & mouse_flags::kWheel) {
        json["wheel"] = mouse.mouse_data;
        return json;
    }
    json["mouse"] = {{"dx", mouse.dx}, {"dy", mouse.dy}, {"flags", mouse.flags}};
    return json;
}

} // namespace

Result<Timeline> parse_timeline(const Json& json) {
    if (!json.is_object())
        return fail("the timeline must be a JSON object");
    Timeline timeline;
    bool has_until = false;
    for (const auto& [key, member] : json.items()) {
        if (key == "profile") {
            timeline.profile = TRY(profile(member, key));
        } else if (key == "variant") {
            timeline.variant = TRY(variant(member, key));
        } else if (key == "optimized") {
            timeline.optimized = TRY(profile_list(member, key));
        } else if (key == "enabled") {
            timeline.enabled = TRY(boolean(member, key));
        } else if (key == "connected") {
            timeline.connected = TRY(boolean(member, key));
        } else if (key == "until") {
            if (!member.is_number_integer() || member.get<std::int64_t>() < 0)
                return fail(at(key, "expected a non-negative whole number of milliseconds"));
            timeline.until_ms = member.get<std::int64_t>();
            has_until = true;
        } else if (key == "steps") {
            if (!member.is_array())
                return fail(at(key, "expected an array of steps"));
            for (std::size_t i = 0; i < member.size(); ++i)
                timeline.steps.push_back(TRY(step(member[i], "steps[" + std::to_string(i) + "]")));
        } else {
            return fail("unknown timeline member \"" + key + "\"");
        }
    }
    if (!has_until)
        return fail("the timeline needs \"until\"");
    std::stable_sort(
        timeline.steps.begin(), timeline.steps.end(),
        [](const TimelineStep& a, const TimelineStep& b) { return a.at_ms < b.at_ms; });
    return timeline;
}

void run_timeline(const Timeline& timeline, const std::function<void(const Json&)>& emit) {
    std::int64_t now_ms = 0;
    ScriptedControllerLibrary library;
    SimulatedPad pad(library);
    EngineShared shared;
    shared.set_active_profile(timeline.profile);
    shared.set_terminal_variant(timeline.variant);
    shared.set_enabled(timeline.enabled);
    set_optimized(shared, timeline.optimized);
    if (timeline.connected)
        pad.connect();

    auto recording = std::make_shared<InputRecording>();
    recording->on_event = [&](const InputEvent& event) {
        for (const WindowsInput& record : recorded_windows_inputs(event))
            emit(input_record_json(record, now_ms));
    };
    TimelineLogSink log(emit, now_ms);
    EngineTick engine(library, shared, recording_input_sink_factory(recording), log);
    engine.set_action_observer([&](const ActionEvent& event) {
        Json json = Json::object();
        json["t"] = now_ms;
        json["event"] = to_json(event);
        emit(json);
    });

    std::size_t next_step = 0;
    std::int64_t last_tick_ms = 0;
    const std::int64_t period_ms = kTickSleep.count();
    for (now_ms = 0; now_ms <= timeline.until_ms; now_ms += period_ms) {
        while (next_step < timeline.steps.size() &&
               timeline.steps[next_step].at_ms <= static_cast<double>(now_ms))
            apply_step(timeline.steps[next_step++], shared, pad, *recording);
        engine.tick(std::chrono::milliseconds(now_ms));
        last_tick_ms = now_ms;
    }
    now_ms = last_tick_ms;

    Json state = Json::object();
    state["t"] = last_tick_ms;
    state["state"] = to_json(shared.read_controller_state());
    emit(state);
    // Keys the synthesiser still holds are released when the engine goes
    // away, after the run; they are not part of the timeline.
    recording->on_event = nullptr;
}

} // namespace kestrelon
