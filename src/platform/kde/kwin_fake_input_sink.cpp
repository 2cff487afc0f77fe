#include "platform/kde/kwin_fake_input_sink.h"

#include "fake-input-client-protocol.h"
#include "platform/wayland/evdev_input_sink.h"
#include "platform/wayland/seat_keyboard.h"
#include "platform/wayland/wayland_globals.h"

#include <wayland-client.h>

#include <filesystem>

namespace kestrelon {
namespace {

constexpr std::uint32_t kKeyboardVersion = 4; // keyboard_key arrived in version 4
constexpr double kWheelStep = 15.0;           // one notch, as libinput reports a wheel click
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;

class KwinFakeInput final : public EvdevDevice {
public:
    KwinFakeInput(std::unique_ptr<WaylandGlobals> globals, std::unique_ptr<SeatKeyboard> keyboard,
                  org_kde_kwin_fake_input* fake_input)
        : globals_(std::move(globals)), keyboard_(std::move(keyboard)), fake_input_(fake_input) {}
    ~KwinFakeInput() override {
        org_kde_kwin_fake_input_destroy(fake_input_);
        keyboard_.reset();
        (void)globals_->flush();
    }

    void key(std::uint32_t code, bool down) override {
        org_kde_kwin_fake_input_keyboard_key(fake_input_, code, down ? kPressed : kReleased);
    }
    void button(std::uint32_t code, bool down) override {
        org_kde_kwin_fake_input_button(fake_input_, code, down ? kPressed : kReleased);
    }
    void wheel(std::int32_t steps) override {
        org_kde_kwin_fake_input_axis(fake_input_, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_double(kWheelStep * steps));
    }
    void motion(std::int32_t dx, std::int32_t dy) override {
        org_kde_kwin_fake_input_pointer_motion(fake_input_, wl_fixed_from_int(dx),
                                               wl_fixed_from_int(dy));
    }
    // The round trip returns once KWin has handled the batch (what comes
    // next, a paste, must not overtake it) and takes in a keymap change.
    Status commit() override { return globals_->round_trip(); }
    const SeatKeymap& keymap() override { return keyboard_->keymap(); }

private:
    std::unique_ptr<WaylandGlobals> globals_;
    std::unique_ptr<SeatKeyboard> keyboard_;
    org_kde_kwin_fake_input* fake_input_;
};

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

Result<std::unique_ptr<InputSink>> open_kwin_input_sink() {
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
    return std::make_unique<EvdevInputSink>(
        std::make_unique<KwinFakeInput>(std::move(globals), std::move(*keyboard), fake_input));
}

InputSinkFactory kwin_input_sink_factory() {
    return [] {
        return open_kwin_input_sink();
    };
}

} // namespace kestrelon
