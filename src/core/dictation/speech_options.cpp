#include "core/dictation/speech_options.h"

#include <charconv>
#include <cmath>

namespace kestrelon {
namespace {

constexpr std::string_view kBuiltin = "builtin";
constexpr std::string_view kCommand = "command";

Result<SpeechEngineKind> parse_engine(std::string_view name) {
    if (name == kBuiltin)
        return SpeechEngineKind::Builtin;
    if (name == kCommand)
        return SpeechEngineKind::Command;
    return fail("Unknown speech recognition engine: " + std::string(name));
}

Result<double> parse_seconds(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0)
        return fail("--seconds needs a positive number, got: " + text);
    return value;
}

Status check_command(const SpeechOptions& options) {
    if (options.engine == SpeechEngineKind::Command && options.program.empty())
        return fail("The speech recognition command has no program set");
    return {};
}

} // namespace

std::vector<std::string> to_arguments(const SpeechOptions& options) {
    std::vector<std::string> words;
    if (options.engine == SpeechEngineKind::Command) {
        words.insert(words.end(),
                     {"--engine", std::string(kCommand), "--program", options.program});
        for (const std::string& argument : options.arguments)
            words.insert(words.end(), {"--arg", argument});
    }
    auto add = [&words](std::string_view flag, const std::optional<std::string>& value) {
        if (value)
            words.insert(words.end(), {std::string(flag), *value});
    };
    add("--model", options.model);
    add("--source", options.source);
    add("--record", options.record);
    if (options.seconds)
        words.insert(words.end(), {"--seconds", std::to_string(*options.seconds)});
    if (options.check)
        words.emplace_back("--check");
    return words;
}

Result<SpeechOptions> parse_speech_arguments(std::span<const std::string> arguments) {
    SpeechOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--check") {
            options.check = true;
            continue;
        }
        if (i + 1 == arguments.size())
            return fail(flag.starts_with("--") ? flag + " needs a value"
                                               : "Unknown argument: " + flag);
        const std::string& value = arguments[++i];
        if (flag == "--engine")
            options.engine = TRY(parse_engine(value));
        else if (flag == "--program")
            options.program = value;
        else if (flag == "--arg")
            options.arguments.push_back(value);
        else if (flag == "--model")
            options.model = value;
        else if (flag == "--source")
            options.source = value;
        else if (flag == "--record")
            options.record = value;
        else if (flag == "--seconds")
            options.seconds = TRY(parse_seconds(value));
        else
            return fail("Unknown argument: " + flag);
    }
    TRY(check_command(options));
    return options;
}

Result<SpeechOptions> speech_options_from_settings(const std::optional<Json>& stored) {
    SpeechOptions options;
    if (!stored || stored->is_null())
        return options;
    if (!stored->is_object())
        return fail("The speech recognition setting is not an object");
    if (auto engine = stored->find("engine"); engine != stored->end()) {
        if (!engine->is_string())
            return fail("The speech recognition engine is not a text");
        options.engine = TRY(parse_engine(engine->get_ref<const std::string&>()));
    }
    if (options.engine == SpeechEngineKind::Builtin)
        return options;
    if (auto program = stored->find("program"); program != stored->end() && program->is_string())
        options.program = program->get<std::string>();
    if (auto list = stored->find("arguments"); list != stored->end()) {
        if (!list->is_array())
            return fail("The speech recognition command's arguments are not a list");
        for (const Json& argument : *list) {
            if (!argument.is_string())
                return fail("The speech recognition command's arguments must all be texts");
            options.arguments.push_back(argument.get<std::string>());
        }
    }
    TRY(check_command(options));
    return options;
}

} // namespace kestrelon
