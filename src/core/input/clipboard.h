#pragma once

// The desktop's clipboard, for text the keyboard layout cannot type: the
// user's content is saved, the text offered for one paste, and the saved
// content put back once the paste has taken the text. The platform
// implementations live in src/platform (wl-clipboard on KDE).

#include "core/result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// What the clipboard held: the type its owner offered first, and its bytes.
struct ClipboardContent {
    std::string mime_type;
    std::string data;

    bool operator==(const ClipboardContent&) const = default;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The content now; nullopt when the clipboard is empty.
    virtual Result<std::optional<ClipboardContent>> save() = 0;
    // Offers UTF-8 text for exactly one paste.
    virtual Status offer_for_one_paste(std::string_view text) = 0;
    // Returns once a paste has taken the offered text; fails at the deadline.
    virtual Status wait_until_pasted(std::chrono::milliseconds deadline) = 0;
    // Puts saved content back; nullopt empties the clipboard again.
    virtual Status restore(const std::optional<ClipboardContent>& saved) = 0;
};

// Opens the clipboard; an error says why there is none here.
using ClipboardFactory = std::function<Result<std::unique_ptr<Clipboard>>()>;

} // namespace kestrelon
