#include "platform/kde/kwin_fake_input_sink.h"

#include "core/input/shared_connection.h"
#include "fake-input-client-protocol.h"
#include "platform/wayland/evdev_input_sink.h"
#include "platform/wayland/seat_keyboard.h"
#include "platform/wayland/wayland_globals.h"

#include <wayland-client.h>

#include <filesystem>
#include <mutex>

namespace kestrelon {
namespace {

constexpr std::uint32_t kKeyboardVersion = 4; // keyboard_key arrived in version 4
constexpr double kWheelStep = 15.0;           // one notch, as libinput reports a wheel click
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;

// One authenticated fake-input connection, which every sink of the factory
// shares: the keyboard holder's on the engine thread and the direct
// commands' on the control socket's and dictation's threads. A Wayland
// connection is not safe to dispatch from two threads, and a sink reads the
// keymap the round trips update, so every use of the wire, from a sink's
// call to its last release, holds `wire`.
struct KwinFakeInputConnection {
    KwinFakeInputConnection(std::unique_ptr<WaylandGlobals> globals_in,
                            std::unique_ptr<SeatKeyboard> keyboard_in,
                            org_kde_kwin_fake_input* fake_input_in)
        : globals(std::move(globals_in)), keyboard(std::move(keyboard_in)),
          fake_input(fake_input_in) {}
    ~KwinFakeInputConnection() {
        org_kde_kwin_fake_input_destroy(fake_input);
        keyboard.reset();
        (void)globals->flush(); // closing anyway: nothing to tell anyone
    }
    KwinFakeInputConnection(const KwinFakeInputConnection&) = delete;
    KwinFakeInputConnection& operator=(const KwinFakeInputConnection&) = delete;

    // Whether KWin still answers: a round trip of well under a millisecond
    // on a live connection, and the only way to learn of a drop before a
    // command's keys go nowhere.
    Status check() {
        std::lock_guard lock(wire);
        return globals->round_trip();
    }

    std::mutex wire;
    std::unique_ptr<WaylandGlobals> globals;
    std::unique_ptr<SeatKeyboard> keyboard;
    org_kde_kwin_fake_input* fake_input;
};

// The device of one sink, on the shared connection; its caller holds the
// connection's `wire`.
class KwinFakeInput final : public EvdevDevice {
public:
    explicit KwinFakeInput(KwinFakeInputConnection& connection) : connection_(connection) {}

    void key(std::uint32_t code, bool down) override {
        org_kde_kwin_fake_input_keyboard_key(connection_.fake_input, code,
                                             down ? kPressed : kReleased);
    }
    void button(std::uint32_t code, bool down) override {
        org_kde_kwin_fake_input_button(connection_.fake_input, code, down ? kPressed : kReleased);
    }
    void wheel(std::int32_t steps) override {
        org_kde_kwin_fake_input_axis(connection_.fake_input, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_double(kWheelStep * steps));
    }
    void motion(std::int32_t dx, std::int32_t dy) override {
        org_kde_kwin_fake_input_pointer_motion(connection_.fake_input, wl_fixed_from_int(dx),
                                               wl_fixed_from_int(dy));
    }
    // The round trip returns once KWin has handled the batch (what comes
    // next, a paste, must not overtake it) and takes in a keymap change.
    Status commit() override { return connection_.globals->round_trip(); }
    const SeatKeymap& keymap() override { return connection_.keyboard->keymap(); }

private:
    KwinFakeInputConnection& connection_;
};

// A sink on the shared connection: each call, and the release of the keys it
// still holds when it ends, runs whole under the connection's lock, so two
// sinks' batches never interleave on the wire. Ending it leaves the
// connection open for the others.
class SharedKwinSink final : public InputSink {
public:
    explicit SharedKwinSink(std::shared_ptr<KwinFakeInputConnection> connection)
        : connection_(std::move(connection)),
          sink_(std::make_unique<EvdevInputSink>(std::make_unique<KwinFakeInput>(*connection_))) {}
    ~SharedKwinSink() override {
        std::lock_guard lock(connection_->wire);
        sink_.reset();
        (void)connection_->globals->flush(); // the releases go now, not at the next user's call
    }
    SharedKwinSink(const SharedKwinSink&) = delete;
    SharedKwinSink& operator=(const SharedKwinSink&) = delete;

    Status send(std::span<const InputEvent> events) override {
        std::lock_guard lock(connection_->wire);
        return sink_->send(events);
    }
    std::optional<LayoutKey> layout_key_for(char32_t character) override {
        std::lock_guard lock(connection_->wire);
        return sink_->layout_key_for(character);
    }
    bool can_deliver(const InputEvent& event) override {
        std::lock_guard lock(connection_->wire);
        return sink_->can_deliver(event);
    }

private:
    std::shared_ptr<KwinFakeInputConnection> connection_;
    std::unique_ptr<EvdevInputSink> sink_;
};

Result<std::shared_ptr<KwinFakeInputConnection>> open_kwin_fake_input() {
    auto globals = TRY(WaylandGlobals::connect());
    const auto offered = globals->offered("org_kde_kwin_fake_input");
    if (!offered)
        return fail(kwin_grant_missing_text("keyboard input", running_executable_path()));
    if (offered->version < kKeyboardVersion)
        return fail("KWin's fake input is too old to send keys (version " +
                    std::to_string(offered->version) + ")");
    auto* fake_input = static_cast<org_kde_kwin_fake_input*>(
        globals->bind(*offered, &org_kde_kwin_fake_input_interface, kKeyboardVersion));
    // Without this KWin drops every event silently.
    org_kde_kwin_fake_input_authenticate(fake_input, "Kestrelon",
                                         "Sends the keys of your game controller");
    auto keyboard = SeatKeyboard::open(*globals);
    if (!keyboard) {
        org_kde_kwin_fake_input_destroy(fake_input);
        return fail(keyboard.error());
    }
    return std::make_shared<KwinFakeInputConnection>(std::move(globals), std::move(*keyboard),
                                                     fake_input);
}

} // namespace

std::string running_executable_path() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("this program") : path.string();
}

std::string kwin_grant_missing_text(std::string_view what, const std::string& executable) {
    return "KWin did not offer " + std::string(what) + " to " + executable +
           ": a desktop entry whose Exec names this path must list "
           "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management "
           "(KWin reads only the first entry naming the path, so another entry without the "
           "line hides ours: the package's own desktop entry carries it, and "
           "scripts/grant-kde-input writes one for a build tree)";
}

InputSinkFactory kwin_input_sink_factory() {
    auto shared = std::make_shared<SharedConnection<KwinFakeInputConnection>>("KWin's fake input",
                                                                              open_kwin_fake_input);
    return [shared]() -> Result<std::unique_ptr<InputSink>> {
        auto connection = TRY(shared->acquire());
        return std::make_unique<SharedKwinSink>(std::move(connection));
    };
}

} // namespace kestrelon
