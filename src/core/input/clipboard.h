#pragma once

// The desktop's clipboard, for text the keyboard layout cannot type: the
// user's content is saved, the text offered for one paste, and the saved
// content put back once the paste has taken the text. The saved content
// stays where the implementation keeps it (in this process, or in the
// desktop itself), so it never has to pass through the caller. The platform
// implementations live in src/platform (wlr-data-control on KDE, the shell
// extension on GNOME).

#include "core/result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrelon {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Keeps the content now, or that the clipboard is empty, for restore().
    virtual Status save() = 0;
    // Offers UTF-8 text for exactly one paste.
    virtual Status offer_for_one_paste(std::string_view text) = 0;
    // Returns once a paste has taken the offered text; fails at the deadline.
    virtual Status wait_until_pasted(std::chrono::milliseconds deadline) = 0;
    // Puts back what save() kept; an empty clipboard is emptied again.
    virtual Status restore() = 0;
};

// Opens the clipboard; an error says why there is none here.
using ClipboardFactory = std::function<Result<std::unique_ptr<Clipboard>>()>;

} // namespace kestrelon
