#include "app/cli/cli_verbs.h"

#include "core/engine/resolution.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/vocabulary.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kestrelon::cli {
namespace {

struct BindingsRequest {
    Profile profile = Profile::Claude;
    TerminalVariant variant = TerminalVariant::Unknown;
    bool optimized = false;
};

Json resolved_json(const ResolvedAction& resolved) {
    Json json = Json::object();
    json["action"] = to_string(resolved.action);
    json["available"] = resolved.available;
    json["keys"] = resolved.available ? keys_notation(resolved.binding) : std::string();
    json["reason"] = resolved.available ? Json(nullptr) : Json(std::string(resolved.reason));
    return json;
}

Json layer_json(const BindingsRequest& request, Layer layer) {
    Json json = Json::object();
    for (EngineInput input : kAllEngineInputs) {
        if (input == kLayerShiftInput)
            continue;
        json[std::string(to_string(input))] = resolved_json(
            resolve(request.profile, layer, input, request.optimized, request.variant));
    }
    return json;
}

} // namespace

// kestrelon-cli bindings PROFILE [--variant VARIANT] [--optimized]
int run_bindings(Arguments arguments) {
    BindingsRequest request;
    std::optional<std::string_view> profile_id;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--optimized") {
            request.optimized = true;
        } else if (argument == "--variant") {
            if (i + 1 == arguments.size())
                return usage_error("--variant needs a terminal variant");
            const std::string_view id = arguments[++i];
            const auto variant = parse_terminal_variant(id);
            if (!variant)
                return usage_error("Unknown terminal variant: " + std::string(id));
            request.variant = *variant;
        } else if (argument.starts_with("--") || profile_id) {
            return usage_error("Unexpected argument: " + std::string(argument));
        } else {
            profile_id = argument;
        }
    }
    if (!profile_id)
        return usage_error(
            "Usage: kestrelon-cli bindings PROFILE [--variant VARIANT] [--optimized]");
    const auto profile = parse_profile(*profile_id);
    if (!profile)
        return usage_error("Unknown profile id: " + std::string(*profile_id));
    request.profile = *profile;

    Json json = Json::object();
    json["profile"] = to_string(request.profile);
    json["variant"] = to_string(request.variant);
    json["optimized"] = request.optimized;
    json["base"] = layer_json(request, Layer::Base);
    json["command"] = layer_json(request, Layer::Command);
    const std::string line = json_text(json);
    std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace kestrelon::cli
