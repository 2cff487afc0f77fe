#pragma once

// An InputSink that records what it is sent instead of injecting it, for
// tests and `kestrelon-cli simulate`. Its keyboard layout is a US layout's
// letters, digits, space and common punctuation; other characters have no
// key. Failures can be injected: creation unavailable, or every press of one
// key failing with "injected failure". What was sent is described in the
// Windows shape (windows_input.h), with the recording layout's virtual keys.
//     auto recording = std::make_shared<InputRecording>();
//     InputSinkFactory factory = recording_input_sink_factory(recording);
//     ... recording->events holds every event sent successfully

#include "core/input/input_event.h"
#include "core/input/input_sink.h"
#include "core/input/windows_input.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

inline constexpr std::string_view kInjectedFailureText = "injected failure";
inline constexpr std::string_view kRecordingUnavailableText = "input synthesis is unavailable";

// Shared by the factory, every sink it creates and the observer.
struct InputRecording {
    std::vector<InputEvent> events; // every event of every successful batch
    int creation_attempts = 0;
    int sinks_created = 0;

    // Injected failures.
    bool creation_unavailable = false;      // every creation fails
    std::optional<std::string> failing_key; // synthesiser key name, e.g. "End"
    // A desktop that takes only its layout's keys: text without a key of the
    // recording layout and these keys cannot be delivered (by default any
    // text can, as with SendInput's Unicode events; a character key always
    // needs a key of the layout).
    bool layout_only = false;
    std::vector<Key> keys_outside_layout;

    // Called for every recorded event, in order, as it is sent.
    std::function<void(const InputEvent&)> on_event;

    // The events' Windows records, keyboard and mouse apart.
    std::vector<KeyboardInput> keyboard_events() const;
    std::vector<MouseInput> mouse_events() const;
};

class RecordingInputSink final : public InputSink {
public:
    explicit RecordingInputSink(std::shared_ptr<InputRecording> recording);
    Status send(std::span<const InputEvent> events) override;
    std::optional<LayoutKey> layout_key_for(char32_t character) override;
    bool can_deliver(const InputEvent& event) override;

private:
    std::shared_ptr<InputRecording> recording_;
};

InputSinkFactory recording_input_sink_factory(std::shared_ptr<InputRecording> recording);

// The recording layout's key for a character (nullopt when it has none):
// its virtual key, which is also its scan code, and its Shift level.
std::optional<WindowsLayoutKey> recording_layout_key_for(char32_t character);

// The Windows records of one event on the recording layout.
std::vector<WindowsInput> recorded_windows_inputs(const InputEvent& event);

// The synthesiser's name of the key a recorded keyboard event carries:
// "Return", "UpArrow", "Shift", "Unicode('n')" (a layout key is named by its
// unshifted character; a Unicode event by its unit), "VK(0x..)" otherwise.
std::string recorded_key_name(const KeyboardInput& input);

} // namespace kestrelon
