#include "platform/wayland/seat_keyboard.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace kestrelon {
namespace {

constexpr std::uint32_t kSeatVersion = 5;

void on_keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            static_cast<SeatKeyboard*>(data)->take_keymap({static_cast<const char*>(text), size});
            ::munmap(text, size);
        }
    }
    ::close(fd);
}
void on_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                  std::uint32_t) {}
void on_repeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener{on_keymap, on_enter,     on_leave,
                                             on_key,    on_modifiers, on_repeat};

} // namespace

Result<std::unique_ptr<SeatKeyboard>> SeatKeyboard::open(WaylandGlobals& globals) {
    const auto seat = globals.offered("wl_seat");
    if (!seat)
        return fail("the Wayland compositor has no seat");
    std::unique_ptr<SeatKeyboard> keyboard(new SeatKeyboard());
    keyboard->seat_ = static_cast<wl_seat*>(globals.bind(*seat, &wl_seat_interface, kSeatVersion));
    keyboard->keyboard_ = wl_seat_get_keyboard(keyboard->seat_);
    wl_keyboard_add_listener(keyboard->keyboard_, &kKeyboardListener, keyboard.get());
    TRY(globals.round_trip());
    if (!keyboard->keymap_)
        return fail(keyboard->keymap_error_.empty() ? "the compositor sent no keymap"
                                                    : keyboard->keymap_error_);
    return keyboard;
}

SeatKeyboard::~SeatKeyboard() {
    if (keyboard_)
        wl_keyboard_release(keyboard_);
    if (seat_)
        wl_seat_release(seat_);
}

void SeatKeyboard::take_keymap(std::string_view text) {
    auto keymap = SeatKeymap::from_text(text);
    if (keymap)
        keymap_ = std::move(*keymap);
    else
        keymap_error_ = keymap.error();
}

} // namespace kestrelon
