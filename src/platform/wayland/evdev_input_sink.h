#pragma once

// An input sink for compositors that take input as evdev codes (KWin's fake
// input, Mutter's remote desktop): every key goes through the seat's keymap
// (a named key is its keysym's key, a character key the key that types it,
// text that key with Shift around it when the character sits on the second
// level). A character the layout lacks cannot be typed as a key: the sink
// says so (layout_key_for answers nullopt, text fails) rather than drop it.
// Destroying the sink releases every key and button it still holds.
//
// The compositor-specific part is an EvdevDevice.

#include "core/input/input_sink.h"
#include "platform/wayland/seat_keymap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrelon {

class EvdevDevice {
public:
    virtual ~EvdevDevice() = default;
    virtual void key(std::uint32_t evdev_code, bool down) = 0;
    virtual void button(std::uint32_t evdev_code, bool down) = 0;
    virtual void wheel(std::int32_t steps) = 0; // positive: down, towards the user
    virtual void motion(std::int32_t dx, std::int32_t dy) = 0;
    // Delivers what was queued; returns once the compositor has it.
    virtual Status commit() = 0;
    // The layout keys are looked up in (current at each call).
    virtual const SeatKeymap& keymap() = 0;
};

class EvdevInputSink final : public InputSink {
public:
    explicit EvdevInputSink(std::unique_ptr<EvdevDevice> device) : device_(std::move(device)) {}
    ~EvdevInputSink() override;
    EvdevInputSink(const EvdevInputSink&) = delete;
    EvdevInputSink& operator=(const EvdevInputSink&) = delete;

    Status send(std::span<const InputEvent> events) override;
    std::optional<LayoutKey> layout_key_for(char32_t character) override;
    bool can_deliver(const InputEvent& event) override;

private:
    std::optional<SeatKey> seat_key_for(const Key& key);
    Status send_event(const InputEvent& event);
    Status send_key(const KeyInput& input);
    Status send_text(char32_t character);
    void press(std::uint32_t evdev_code, bool down);

    std::unique_ptr<EvdevDevice> device_;
    std::vector<std::uint32_t> held_codes_;
    std::vector<std::uint32_t> held_buttons_;
};

} // namespace kestrelon
