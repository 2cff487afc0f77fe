#include "platform/x11/x11_lent_keycode_record.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status // Xlib's macro; ours is kestrelon::Status

#include <random>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace kestrelon {

static_assert(std::is_same_v<X11KeySym, KeySym> && std::is_same_v<X11KeyCode, KeyCode>);

namespace {

constexpr const char* kPropertyName = "_KESTRELON_LENT_KEYCODES";

struct Entry {
    Window owner = 0;
    unsigned long token = 0;
    KeyCode keycode = 0;
    KeySym keysym = NoSymbol;
};

// Format-32 property data travels as longs in Xlib.
std::vector<unsigned long> read_cardinals(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    constexpr long kMaxLongs = 1 << 16;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, kMaxLongs, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) != Success)
        return values;
    if (type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    XFree(data);
    return values;
}

void write_cardinals(Display* display, Window window, Atom property,
                     const std::vector<unsigned long>& values) {
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

std::vector<Entry> read_entries(Display* display, Window root, Atom property) {
    const std::vector<unsigned long> values = read_cardinals(display, root, property);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i + 3 < values.size(); i += 4)
        entries.push_back(
            {values[i], values[i + 1], static_cast<KeyCode>(values[i + 2]), values[i + 3]});
    return entries;
}

void write_entries(Display* display, Window root, Atom property,
                   const std::vector<Entry>& entries) {
    if (entries.empty()) {
        XDeleteProperty(display, root, property);
        return;
    }
    std::vector<unsigned long> values;
    for (const Entry& entry : entries)
        values.insert(values.end(), {entry.owner, entry.token, entry.keycode, entry.keysym});
    write_cardinals(display, root, property, values);
}

// Owners are children of the root window. The server reuses the window ids
// of a connection that ended for the next one, so an owner is alive only
// while its window is there and still carries the owner's token. Called with
// the server grabbed: no window can go between the two questions.
bool owner_is_alive(Display* display, const std::unordered_set<Window>& children, Atom property,
                    const Entry& entry) {
    return children.contains(entry.owner) && read_cardinals(display, entry.owner, property) ==
                                                 std::vector<unsigned long>{entry.token};
}

std::unordered_set<Window> root_children(Display* display, Window root) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::unordered_set<Window> found;
    if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0)
        return found;
    found.insert(children, children + count);
    XFree(children);
    return found;
}

unsigned long random_token() {
    std::random_device source;
    return source();
}

bool carries_only(Display* display, KeyCode keycode, KeySym keysym) {
    int per_keycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display, keycode, 1, &per_keycode);
    if (keysyms == nullptr)
        return false;
    // As a keymap of ours maps it: the keysym on the first level and nothing
    // else anywhere (XKB repeats it on the levels and groups it fills in).
    bool carries = per_keycode > 0 && keysyms[0] == keysym;
    for (int level = 1; level < per_keycode; ++level)
        carries = carries && (keysyms[level] == keysym || keysyms[level] == NoSymbol);
    XFree(keysyms);
    return carries;
}

// The record is read and rewritten by several clients; holding the server
// makes each read-modify-write whole.
template <typename Change> void with_server_grabbed(Display* display, Change change) {
    XGrabServer(display);
    change();
    XUngrabServer(display);
    XSync(display, False);
}

} // namespace

X11LentKeycodeRecord::X11LentKeycodeRecord(Display* display)
    : display_(display), root_(DefaultRootWindow(display)),
      owner_(XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, 0, nullptr)),
      property_(XInternAtom(display, kPropertyName, False)), token_(random_token()) {
    write_cardinals(display_, owner_, property_, {token_});
}

X11LentKeycodeRecord::~X11LentKeycodeRecord() {
    XDestroyWindow(display_, owner_);
    XSync(display_, False);
}

void X11LentKeycodeRecord::record_lent(KeyCode keycode, KeySym keysym) {
    with_server_grabbed(display_, [&] {
        std::vector<Entry> entries = read_entries(display_, root_, property_);
        std::erase_if(entries, [&](const Entry& entry) {
            return entry.owner == owner_ && entry.keycode == keycode;
        });
        entries.push_back({owner_, token_, keycode, keysym});
        write_entries(display_, root_, property_, entries);
    });
}

void X11LentKeycodeRecord::forget_all() {
    with_server_grabbed(display_, [&] {
        std::vector<Entry> entries = read_entries(display_, root_, property_);
        if (std::erase_if(entries, [&](const Entry& entry) { return entry.owner == owner_; }) > 0)
            write_entries(display_, root_, property_, entries);
    });
}

std::size_t X11LentKeycodeRecord::reclaim_abandoned() {
    std::size_t reclaimed = 0;
    with_server_grabbed(display_, [&] {
        std::vector<Entry> entries = read_entries(display_, root_, property_);
        const std::unordered_set<Window> children = root_children(display_, root_);
        const auto abandoned = std::erase_if(entries, [&](const Entry& entry) {
            if (owner_is_alive(display_, children, property_, entry))
                return false;
            if (carries_only(display_, entry.keycode, entry.keysym)) {
                KeySym none = NoSymbol;
                XChangeKeyboardMapping(display_, entry.keycode, 1, &none, 1);
                ++reclaimed;
            }
            return true;
        });
        if (abandoned > 0)
            write_entries(display_, root_, property_, entries);
    });
    return reclaimed;
}

} // namespace kestrelon
