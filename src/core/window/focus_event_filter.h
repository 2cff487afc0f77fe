#pragma once

// Which of a desktop's focus events a focus watch passes on. Desktops tell
// more than a change of the foreground window: GNOME Shell signals a title
// set again to the text it had (a shell prompt re-setting its terminal's
// title), KWin tells every state change (maximised, on all desktops) and
// every window's title. A watch reduces what it was told to the window that
// holds the focus and its title, and tells its handler only when that
// differs from what it told last.
//
//     FocusEventFilter filter(FocusMark{"42", "~ - bash"});  // as the watch started
//     if (filter.changed(FocusMark{"42", "~ - vim"})) on_change();

#include <optional>
#include <string>

namespace kestrelon {

// The foreground window as a watch compares it: the desktop's identity of
// the window (any text that tells two windows apart) and its title.
struct FocusMark {
    std::string window;
    std::string title;

    bool operator==(const FocusMark&) const = default;
};

class FocusEventFilter {
public:
    // `current`: the foreground window when the watch started (nullopt: none).
    explicit FocusEventFilter(std::optional<FocusMark> current) : last_(std::move(current)) {}

    // Whether `now` (nullopt: no window holds the focus) differs from the
    // foreground window last seen; it is remembered either way.
    bool changed(std::optional<FocusMark> now);

private:
    std::optional<FocusMark> last_;
};

} // namespace kestrelon
