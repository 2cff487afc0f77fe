// Arbitrary timelines through the parser and, when valid and short, through
// the real engine tick: no crash, no undefined behaviour, and every output
// line serialises.

#include "core/engine/timeline_simulation.h"
#include "core/json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelon;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return 0;
    const Result<Timeline> timeline = parse_timeline(json);
    if (!timeline || timeline->until_ms > 3000)
        return 0;
    run_timeline(*timeline, [](const Json& line) {
        const std::string dumped = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (dumped.empty())
            __builtin_trap();
    });
    return 0;
}
