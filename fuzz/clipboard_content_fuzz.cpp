// Arbitrary bytes as the kept clipboard content handed to the keeper
// process: decoding never crashes, and what decodes survives a round trip.

#include "core/input/clipboard_content.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Result<ClipboardContent> decoded = decode_clipboard_content(bytes);
    if (!decoded)
        return 0;
    const Result<ClipboardContent> again =
        decode_clipboard_content(encode_clipboard_content(*decoded));
    if (!again || *again != *decoded)
        __builtin_trap();
    return 0;
}
