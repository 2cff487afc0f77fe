// Arbitrary bytes through the control socket's request path as the server
// runs it: framed into lines in chunks, each line parsed, pad requests
// validated and answered. Nothing may crash, every answer must be exactly
// one line of valid JSON, and no line over the limit may come through.

#include "core/control/control_request.h"
#include "core/control/line_framer.h"
#include "core/control/pad_request.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrelon {
namespace {

constexpr std::size_t kLimit = 256; // small, so the fuzzer reaches it

void require_one_json_line(const std::string& answer) {
    if (answer.empty() || answer.back() != '\n' || answer.find('\n') != answer.size() - 1)
        std::abort();
    if (Json::parse(answer, nullptr, false).is_discarded())
        std::abort();
}

void serve(std::string_view line) {
    if (line.size() > kLimit)
        std::abort();
    auto request = parse_control_request(line);
    if (!request)
        return require_one_json_line(
            control_error_answer(request.error(), ControlErrorKind::Request));
    if (is_pad_command(request->command)) {
        auto pad = parse_pad_request(request->command, request->arguments);
        require_one_json_line(pad ? control_value_answer(true)
                                  : control_error_answer(pad.error(), ControlErrorKind::Request));
        return;
    }
    require_one_json_line(control_value_answer(request->arguments));
}

} // namespace
} // namespace kestrelon

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the chunk size, as reads of any size arrive.
    std::size_t chunk =
        input.empty() ? 1 : std::size_t(static_cast<unsigned char>(input[0]) % 64) + 1;
    LineFramer framer(kLimit);
    for (std::size_t at = input.empty() ? 0 : 1; at < input.size(); at += chunk) {
        framer.feed(input.substr(at, chunk));
        while (auto line = framer.next()) {
            if (*line)
                serve(**line);
        }
    }
    return 0;
}
