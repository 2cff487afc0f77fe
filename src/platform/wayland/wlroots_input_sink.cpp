#include "platform/wayland/wlroots_input_sink.h"

#include "platform/wayland/wayland_keymap.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <virtual-keyboard-unstable-v1-client.h>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;

// Measured on sway: the first key right after the keyboard is created is
// lost about half of the time; after 50 ms, none in 20 runs.
constexpr auto kKeyboardSettleTime = 50ms;
// Sent as the wheel's distance per notch, as a mouse wheel reports it.
constexpr double kWheelDistancePerStep = 15.0;

std::uint32_t now_ms() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

XkbKeysym keysym_of_character(char32_t character) {
    switch (character) {
    case U'\t':
        return XKB_KEY_Tab;
    case U'\n':
    case U'\r':
        return XKB_KEY_Return;
    case U'\b':
        return XKB_KEY_BackSpace;
    default:
        return xkb_utf32_to_keysym(character);
    }
}

std::uint32_t button_code(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return BTN_LEFT;
    case MouseButton::Middle:
        return BTN_MIDDLE;
    case MouseButton::Right:
        return BTN_RIGHT;
    }
    return BTN_LEFT;
}

// The modifier a named key is, for the explicit `modifiers` request.
const char* modifier_name(Key key) {
    if (key.is_character())
        return nullptr;
    switch (key.named_key) {
    case NamedKey::Shift:
        return XKB_MOD_NAME_SHIFT;
    case NamedKey::Control:
        return XKB_MOD_NAME_CTRL;
    case NamedKey::Alt:
        return XKB_MOD_NAME_ALT;
    case NamedKey::Meta:
        return XKB_MOD_NAME_LOGO;
    default:
        return nullptr;
    }
}

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    const std::string_view offered(interface);
    if (offered == wl_seat_interface.name && !globals->seat) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};

// The seat's current keymap, as the compositor hands it to any keyboard
// client: the user's layout.
struct SeatKeymap {
    bool has_keyboard = false;
    std::optional<std::string> text;
};

// The seat keeps announcing changes (our own keyboard is one) after the
// keymap was read; by then nobody listens (null data).
void on_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    if (data)
        static_cast<SeatKeymap*>(data)->has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
}

void on_seat_name(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener{on_capabilities, on_seat_name};

void on_keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The text ends with a NUL within `size`.
            static_cast<SeatKeymap*>(data)->text = std::string(static_cast<const char*>(mapped));
            munmap(mapped, size);
        }
    }
    close(fd);
}
void on_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void on_modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                  std::uint32_t) {}

constexpr wl_keyboard_listener kKeyboardListener{on_keymap, on_enter,     on_leave,
                                                 on_key,    on_modifiers, nullptr};

// One connection with one virtual keyboard and one virtual pointer, shared
// by every sink under a lock (the engine thread and the commands' thread).
class VirtualDevices {
public:
    static Result<std::shared_ptr<VirtualDevices>> open(const std::string& display_name);
    ~VirtualDevices();
    VirtualDevices(const VirtualDevices&) = delete;
    VirtualDevices& operator=(const VirtualDevices&) = delete;

    std::mutex& lock() { return mutex_; }
    // Whether the connection still works (the compositor may have gone).
    bool alive() const { return wl_display_get_error(display_) == 0; }

    // The keycode that types the keysym, placing it on a spare keycode (and
    // uploading the keymap) when the layout lacks it.
    Result<WaylandKeymap::Key> key_for(XkbKeysym keysym);
    std::optional<WaylandKeymap::Key> layout_key(XkbKeysym keysym) const {
        return keymap_.find(keysym);
    }
    void key(XkbKeycode keycode, bool down);
    // Counts a modifier key going down or up and sends the resulting state.
    void modifier(const char* name, bool down);
    // Sends `mask` as the whole modifier state for a moment, then the held one.
    void with_modifiers(std::uint32_t mask, const std::function<void()>& send);
    std::uint32_t modifier_mask(const char* name) const { return keymap_.modifier_mask(name); }

    Status motion(std::int32_t dx, std::int32_t dy);
    Status button(MouseButton button, bool down);
    Status wheel(std::int32_t steps);
    // Hands the requests to the compositor; fails when the connection broke.
    Status flush();

private:
    explicit VirtualDevices(WaylandKeymap keymap) : keymap_(std::move(keymap)) {}
    Status upload_keymap();
    std::uint32_t held_modifiers() const;
    void send_modifiers(std::uint32_t mask);

    std::mutex mutex_;
    wl_display* display_ = nullptr;
    Globals globals_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    WaylandKeymap keymap_;
    std::vector<std::pair<std::string, int>> modifier_counts_;
    std::vector<XkbKeycode> held_keycodes_;
};

Result<std::optional<std::string>> seat_keymap(wl_display* display, wl_seat* seat) {
    SeatKeymap found;
    wl_seat_add_listener(seat, &kSeatListener, &found);
    const int answered_seat = wl_display_roundtrip(display);
    wl_seat_set_user_data(seat, nullptr);
    if (answered_seat < 0)
        return fail("the compositor did not answer");
    if (!found.has_keyboard)
        return std::optional<std::string>();
    wl_keyboard* keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &kKeyboardListener, &found);
    const int answered = wl_display_roundtrip(display);
    wl_keyboard_destroy(keyboard);
    if (answered < 0)
        return fail("the compositor did not answer");
    return found.text;
}

Result<std::shared_ptr<VirtualDevices>> VirtualDevices::open(const std::string& display_name) {
    wl_display* display = wl_display_connect(display_name.c_str());
    if (!display)
        return fail("cannot connect to the Wayland display " + display_name + ": " +
                    std::strerror(errno));
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    auto close_all = [&] {
        if (globals.keyboards)
            zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
        if (globals.pointers)
            zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
        if (globals.seat)
            wl_seat_destroy(globals.seat);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
    };
    if (wl_display_roundtrip(display) < 0 || !globals.seat || !globals.keyboards) {
        close_all();
        return fail("the compositor at " + display_name +
                    " offers no seat or no zwp_virtual_keyboard_manager_v1");
    }
    auto layout = seat_keymap(display, globals.seat);
    auto keymap = layout ? WaylandKeymap::create(*layout) : fail(layout.error());
    if (!keymap) {
        close_all();
        return fail(keymap.error());
    }
    wl_registry_destroy(registry);
    std::shared_ptr<VirtualDevices> devices(new VirtualDevices(std::move(*keymap)));
    devices->display_ = display;
    devices->globals_ = globals;
    devices->keyboard_ =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    if (globals.pointers)
        devices->pointer_ =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    TRY(devices->upload_keymap());
    if (wl_display_roundtrip(display) < 0)
        return fail("the compositor refused the virtual keyboard");
    std::this_thread::sleep_for(kKeyboardSettleTime);
    return devices;
}

VirtualDevices::~VirtualDevices() {
    if (pointer_)
        zwlr_virtual_pointer_v1_destroy(pointer_);
    if (keyboard_)
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (globals_.pointers)
        zwlr_virtual_pointer_manager_v1_destroy(globals_.pointers);
    if (globals_.keyboards)
        zwp_virtual_keyboard_manager_v1_destroy(globals_.keyboards);
    if (globals_.seat)
        wl_seat_destroy(globals_.seat);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

Status VirtualDevices::upload_keymap() {
    const std::string& text = keymap_.text();
    const std::size_t size = text.size() + 1; // with its NUL
    int fd = memfd_create("kestrelon-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return fail(std::string("cannot create the keymap file: ") + std::strerror(errno));
    if (write(fd, text.c_str(), size) != static_cast<ssize_t>(size)) {
        close(fd);
        return fail("cannot write the keymap file");
    }
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(size));
    close(fd); // the request carries a duplicate
    return {};
}

Result<WaylandKeymap::Key> VirtualDevices::key_for(XkbKeysym keysym) {
    auto placed = TRY(keymap_.place(keysym, held_keycodes_));
    if (placed.keymap_changed)
        TRY(upload_keymap());
    return placed.key;
}

void VirtualDevices::key(XkbKeycode keycode, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, now_ms(), keycode - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    auto held = std::ranges::find(held_keycodes_, keycode);
    if (down && held == held_keycodes_.end())
        held_keycodes_.push_back(keycode);
    if (!down && held != held_keycodes_.end())
        held_keycodes_.erase(held);
}

std::uint32_t VirtualDevices::held_modifiers() const {
    std::uint32_t mask = 0;
    for (const auto& [name, count] : modifier_counts_) {
        if (count > 0)
            mask |= keymap_.modifier_mask(name.c_str());
    }
    return mask;
}

void VirtualDevices::send_modifiers(std::uint32_t mask) {
    zwp_virtual_keyboard_v1_modifiers(keyboard_, mask, 0, 0, 0);
}

void VirtualDevices::modifier(const char* name, bool down) {
    auto entry = std::ranges::find_if(modifier_counts_,
                                      [&](const auto& counted) { return counted.first == name; });
    if (entry == modifier_counts_.end()) {
        modifier_counts_.emplace_back(name, 0);
        entry = std::prev(modifier_counts_.end());
    }
    entry->second = std::max(0, entry->second + (down ? 1 : -1));
    send_modifiers(held_modifiers());
}

void VirtualDevices::with_modifiers(std::uint32_t mask, const std::function<void()>& send) {
    const std::uint32_t held = held_modifiers();
    if (mask != held)
        send_modifiers(mask);
    send();
    if (mask != held)
        send_modifiers(held);
}

Status VirtualDevices::motion(std::int32_t dx, std::int32_t dy) {
    if (!pointer_)
        return fail("the compositor offers no zwlr_virtual_pointer_manager_v1");
    zwlr_virtual_pointer_v1_motion(pointer_, now_ms(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(pointer_);
    return {};
}

Status VirtualDevices::button(MouseButton button, bool down) {
    if (!pointer_)
        return fail("the compositor offers no zwlr_virtual_pointer_manager_v1");
    zwlr_virtual_pointer_v1_button(pointer_, now_ms(), button_code(button),
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED
                                        : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return {};
}

Status VirtualDevices::wheel(std::int32_t steps) {
    if (!pointer_)
        return fail("the compositor offers no zwlr_virtual_pointer_manager_v1");
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_double(kWheelDistancePerStep * steps),
                                          steps);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return {};
}

Status VirtualDevices::flush() {
    if (wl_display_flush(display_) < 0 && errno != EAGAIN)
        return fail(std::string("the Wayland connection failed: ") + std::strerror(errno));
    // Events the compositor sends (the seat's changes; nothing is asked
    // for) are read without waiting and dropped, so they never fill the socket.
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    if (::poll(&readable, 1, 0) > 0)
        wl_display_read_events(display_);
    else
        wl_display_cancel_read(display_);
    wl_display_dispatch_pending(display_);
    if (int error = wl_display_get_error(display_); error != 0)
        return fail(std::string("the Wayland connection failed: ") + std::strerror(error));
    return {};
}

class WlrootsInputSink final : public InputSink {
public:
    explicit WlrootsInputSink(std::shared_ptr<VirtualDevices> devices)
        : devices_(std::move(devices)) {}
    ~WlrootsInputSink() override;

    Status send(std::span<const InputEvent> events) override;
    std::optional<LayoutKey> layout_key_for(char32_t character) override;
    // The virtual keyboard's keymap is ours: any named key and any typed
    // character; a character key must be on the layout (see Synthesiser).
    bool can_deliver(const InputEvent& event) override {
        const auto* key = std::get_if<KeyInput>(&event);
        return !key || !key->key.is_character() || layout_key_for(key->key.character).has_value();
    }

private:
    Status send_key(const KeyInput& input);
    Status send_text(char32_t character);
    Status send_one(const InputEvent& event);

    std::shared_ptr<VirtualDevices> devices_;
    // Keys held down, oldest first, with the keycode that pressed each.
    std::vector<std::pair<Key, XkbKeycode>> held_keys_;
    std::vector<MouseButton> held_buttons_;
};

WlrootsInputSink::~WlrootsInputSink() {
    std::lock_guard guard(devices_->lock());
    for (auto held = held_keys_.rbegin(); held != held_keys_.rend(); ++held) {
        devices_->key(held->second, false);
        if (const char* name = modifier_name(held->first))
            devices_->modifier(name, false);
    }
    for (MouseButton button : held_buttons_)
        (void)devices_->button(button, false); // only pressed when the pointer exists
    (void)devices_->flush();                   // nothing more to do if it broke
}

Status WlrootsInputSink::send(std::span<const InputEvent> events) {
    std::lock_guard guard(devices_->lock());
    Status status;
    for (const InputEvent& event : events) {
        status = send_one(event);
        if (!status)
            break;
    }
    Status flushed = devices_->flush();
    return status ? flushed : status;
}

Status WlrootsInputSink::send_one(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyInput>(&event))
        return send_key(*key);
    if (const auto* text = std::get_if<TextInput>(&event))
        return send_text(text->character);
    if (const auto* wheel = std::get_if<WheelInput>(&event))
        return devices_->wheel(wheel->steps);
    if (const auto* button = std::get_if<MouseButtonInput>(&event)) {
        TRY(devices_->button(button->button, button->down));
        auto held = std::ranges::find(held_buttons_, button->button);
        if (button->down && held == held_buttons_.end())
            held_buttons_.push_back(button->button);
        if (!button->down && held != held_buttons_.end())
            held_buttons_.erase(held);
        return {};
    }
    const auto& motion = std::get<MotionInput>(event);
    return devices_->motion(motion.dx, motion.dy);
}

Status WlrootsInputSink::send_key(const KeyInput& input) {
    auto held = std::ranges::find_if(held_keys_,
                                     [&](const auto& entry) { return entry.first == input.key; });
    if (!input.down) {
        if (held == held_keys_.end())
            return {}; // never pressed here, nothing to release
        devices_->key(held->second, false);
        if (const char* name = modifier_name(input.key))
            devices_->modifier(name, false);
        held_keys_.erase(held);
        return {};
    }
    const XkbKeysym keysym = input.key.is_character() ? keysym_of_character(input.key.character)
                                                      : named_key_info(input.key.named_key).keysym;
    const WaylandKeymap::Key key = TRY(devices_->key_for(keysym));
    devices_->key(key.keycode, true);
    if (held != held_keys_.end())
        return {};
    held_keys_.emplace_back(input.key, key.keycode);
    if (const char* name = modifier_name(input.key))
        devices_->modifier(name, true);
    return {};
}

// The character as itself, whatever is held: its key with exactly the
// modifiers of its level for the moment of the click.
Status WlrootsInputSink::send_text(char32_t character) {
    const WaylandKeymap::Key key = TRY(devices_->key_for(keysym_of_character(character)));
    const std::uint32_t mask = key.level == 1 ? devices_->modifier_mask(XKB_MOD_NAME_SHIFT) : 0;
    devices_->with_modifiers(mask, [&] {
        devices_->key(key.keycode, true);
        devices_->key(key.keycode, false);
    });
    return {};
}

std::optional<LayoutKey> WlrootsInputSink::layout_key_for(char32_t character) {
    std::lock_guard guard(devices_->lock());
    auto key = devices_->layout_key(keysym_of_character(character));
    if (!key)
        return std::nullopt;
    return LayoutKey{.needs_shift = key->level == 1};
}

} // namespace

InputSinkFactory wlroots_input_sink_factory(std::string display_name) {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<VirtualDevices> devices;
    };
    auto shared = std::make_shared<Shared>();
    return [shared, display_name]() -> Result<std::unique_ptr<InputSink>> {
        std::lock_guard guard(shared->mutex);
        if (!shared->devices || !shared->devices->alive())
            shared->devices = TRY(VirtualDevices::open(display_name));
        return std::unique_ptr<InputSink>(new WlrootsInputSink(shared->devices));
    };
}

} // namespace kestrelon
