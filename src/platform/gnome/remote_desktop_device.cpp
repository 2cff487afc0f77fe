#include "platform/gnome/remote_desktop_device.h"

#include "platform/wayland/evdev_input_sink.h"
#include "platform/wayland/seat_keyboard.h"
#include "platform/wayland/wayland_globals.h"

#include <utility>

namespace kestrelon {
namespace {

class RemoteDesktopDevice final : public EvdevDevice {
public:
    RemoteDesktopDevice(std::shared_ptr<RemoteDesktopSession> session,
                        std::unique_ptr<WaylandGlobals> globals,
                        std::unique_ptr<SeatKeyboard> keyboard)
        : session_(std::move(session)), globals_(std::move(globals)),
          keyboard_(std::move(keyboard)) {}
    ~RemoteDesktopDevice() override { discard_session_calls(queued_); }

    void key(std::uint32_t code, bool down) override {
        queued_.push_back(session_->key(code, down));
    }
    void button(std::uint32_t code, bool down) override {
        queued_.push_back(session_->button(code, down));
    }
    void wheel(std::int32_t steps) override { queued_.push_back(session_->wheel(steps)); }
    void motion(std::int32_t dx, std::int32_t dy) override {
        queued_.push_back(session_->motion(dx, dy));
    }
    Status commit() override {
        // A layout switch arrives as a keymap event on the Wayland connection.
        Status keymap = globals_->round_trip();
        Status sent = session_->send(queued_);
        return sent ? keymap : sent;
    }
    const SeatKeymap& keymap() override { return keyboard_->keymap(); }

private:
    std::shared_ptr<RemoteDesktopSession> session_;
    std::unique_ptr<WaylandGlobals> globals_;
    std::unique_ptr<SeatKeyboard> keyboard_;
    std::vector<SessionCall> queued_;
};

} // namespace

void discard_session_calls(std::vector<SessionCall>& calls) {
    for (SessionCall& queued : calls) {
        if (queued.parameters)
            g_variant_unref(g_variant_ref_sink(queued.parameters));
    }
    calls.clear();
}

Status send_session_calls(std::vector<SessionCall>& calls,
                          const std::function<Status(const char* method, GVariant*)>& call) {
    Status result;
    for (SessionCall& queued : calls) {
        if (!result)
            break;
        result = call(queued.method, std::exchange(queued.parameters, nullptr));
    }
    discard_session_calls(calls);
    return result;
}

InputSinkFactory
remote_desktop_sinks(std::function<Result<std::shared_ptr<RemoteDesktopSession>>()> session) {
    return [session = std::move(session)]() -> Result<std::unique_ptr<InputSink>> {
        std::shared_ptr<RemoteDesktopSession> current = TRY(session());
        auto globals = TRY(WaylandGlobals::connect());
        auto keyboard = TRY(SeatKeyboard::open(*globals));
        return std::make_unique<EvdevInputSink>(std::make_unique<RemoteDesktopDevice>(
            std::move(current), std::move(globals), std::move(keyboard)));
    };
}

} // namespace kestrelon
