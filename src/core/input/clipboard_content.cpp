#include "core/input/clipboard_content.h"

#include <algorithm>
#include <charconv>

namespace kestrelon {
namespace {

// X selection targets that describe a selection instead of holding it; a
// clipboard bridged from X11 may list them among its types.
constexpr std::string_view kBookkeepingTargets[] = {
    "TARGETS", "MULTIPLE",         "TIMESTAMP",      "SAVE_TARGETS",
    "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY"};

bool is_bookkeeping(std::string_view type) {
    return std::ranges::find(kBookkeepingTargets, type) != std::end(kBookkeepingTargets);
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// Reads a decimal number up to `end`, which it consumes too.
Result<std::size_t> take_number(std::string_view& bytes, char end) {
    std::size_t number = 0;
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    const auto [stop, error] = std::from_chars(first, last, number);
    if (error != std::errc() || stop == first || stop == last || *stop != end)
        return fail("the clipboard content has a malformed header");
    bytes.remove_prefix(static_cast<std::size_t>(stop - first) + 1);
    return number;
}

Result<std::string> take_bytes(std::string_view& bytes, std::size_t count) {
    if (count > bytes.size())
        return fail("the clipboard content ends early");
    std::string taken(bytes.substr(0, count));
    bytes.remove_prefix(count);
    return taken;
}

} // namespace

std::vector<std::string> types_worth_keeping(std::span<const std::string> offered) {
    std::vector<std::string> kept;
    for (const std::string& type : offered) {
        if (!is_bookkeeping(type) && std::ranges::find(kept, type) == kept.end())
            kept.push_back(type);
    }
    return kept;
}

Status within_clipboard_limit(std::size_t kept_bytes, std::string_view mime_type) {
    if (kept_bytes <= kClipboardSizeLimit)
        return {};
    return fail("the clipboard holds more than " + megabytes(kClipboardSizeLimit) + " (reading \"" +
                std::string(mime_type) + "\"); it is left as it is");
}

bool is_paste_read(std::string_view mime_type) {
    return std::ranges::find(kPastedTextTypes, mime_type) != std::end(kPastedTextTypes);
}

std::string encode_clipboard_content(const ClipboardContent& content) {
    std::string bytes;
    for (const ClipboardItem& item : content) {
        bytes +=
            std::to_string(item.mime_type.size()) + " " + std::to_string(item.data.size()) + "\n";
        bytes += item.mime_type;
        bytes += item.data;
    }
    return bytes;
}

Result<ClipboardContent> decode_clipboard_content(std::string_view bytes) {
    ClipboardContent content;
    std::size_t kept = 0;
    while (!bytes.empty()) {
        const std::size_t type_size = TRY(take_number(bytes, ' '));
        const std::size_t data_size = TRY(take_number(bytes, '\n'));
        ClipboardItem item;
        item.mime_type = TRY(take_bytes(bytes, type_size));
        if (item.mime_type.empty())
            return fail("the clipboard content has an item without a type");
        kept += std::min(data_size, kClipboardSizeLimit + 1);
        TRY(within_clipboard_limit(kept, item.mime_type));
        item.data = TRY(take_bytes(bytes, data_size));
        content.push_back(std::move(item));
    }
    return content;
}

} // namespace kestrelon
