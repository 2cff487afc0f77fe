#pragma once

// What a clipboard held, type by type, and the rules for keeping it: which
// offered types are worth reading, how much may be kept, which reads of an
// offer are a window's paste, and the byte form in which kept content is
// handed to the process that serves it once Kestrelon lets go.
//
//     for (const std::string& type : types_worth_keeping(offered)) ...
//     TRY(within_clipboard_limit(kept_bytes, type));
//     std::string handed = encode_clipboard_content(content);

#include "core/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

struct ClipboardItem {
    std::string mime_type;
    std::string data;
    friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

// Every type the owner offered, in its order; empty: an empty clipboard.
using ClipboardContent = std::vector<ClipboardItem>;

// More than this, summed over every type, is refused rather than cut short.
inline constexpr std::size_t kClipboardSizeLimit = std::size_t{64} << 20;

// The types text is offered under for one paste: UTF-8 first, then the
// aliases X11-era toolkits and terminals ask for.
inline constexpr std::string_view kPastedTextTypes[] = {"text/plain;charset=utf-8", "text/plain",
                                                        "UTF8_STRING", "TEXT", "STRING"};

// Offered beside the pasted text with the value "secret": KDE's clipboard
// history (Klipper) and the keepers that honour it leave such content out
// of their history, so a pasted run never shows up there.
inline constexpr std::string_view kHistoryHintType = "x-kde-passwordManagerHint";
inline constexpr std::string_view kHistoryHintValue = "secret";

// The offered types worth reading, in the owner's order: X selection
// bookkeeping targets (TARGETS, TIMESTAMP, ...) carry no content of their
// own, and a type offered twice is read once.
std::vector<std::string> types_worth_keeping(std::span<const std::string> offered);

// Fails, naming the type being read, once `kept_bytes` passes the limit.
Status within_clipboard_limit(std::size_t kept_bytes, std::string_view mime_type);

// Whether a read of the offered text in `mime_type` is a window's paste:
// the history hint is read only by clipboard keepers.
bool is_paste_read(std::string_view mime_type);

// The content as one byte string, and back: per item a header line
// "<type length> <data length>\n", then the type and the data.
std::string encode_clipboard_content(const ClipboardContent& content);
Result<ClipboardContent> decode_clipboard_content(std::string_view bytes);

} // namespace kestrelon
