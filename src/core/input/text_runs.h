#pragma once

// Text split into what the desktop can type as keys and what has to be
// pasted through the clipboard. Where the compositor takes only the seat's
// layout (KDE, GNOME), "héllo → 世界" on a US layout is typed "h", pasted
// "é", typed "llo ", pasted "→", typed " ", pasted "世界". Tab and line feed
// are keys of every layout (Tab and Return), always typed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

struct TextRun {
    bool pasted = false;
    std::string text; // UTF-8, never empty

    bool operator==(const TextRun&) const = default;
};

// Runs of valid UTF-8 `text` in order, each as long as it can be; `typeable`
// says whether a character can be typed as a key.
std::vector<TextRun> split_text_runs(std::string_view text,
                                     const std::function<bool(char32_t)>& typeable);

} // namespace kestrelon
