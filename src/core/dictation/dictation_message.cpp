#include "core/dictation/dictation_message.h"

#include "core/text/utf8.h"

#include <array>
#include <utility>

namespace kestrelon {
namespace {

constexpr std::array kStatusNames{
    std::pair{DictationStatus::Listening, std::string_view("listening")},
    std::pair{DictationStatus::Stopped, std::string_view("stopped")},
    std::pair{DictationStatus::Denied, std::string_view("denied")},
    std::pair{DictationStatus::Unavailable, std::string_view("unavailable")},
};

// Each message type with the one string member it carries.
constexpr std::array kTextMembers{
    std::pair{std::string_view("status"), std::string_view("state")},
    std::pair{std::string_view("partial"), std::string_view("text")},
    std::pair{std::string_view("final"), std::string_view("text")},
    std::pair{std::string_view("error"), std::string_view("message")},
};

Json message(std::string_view type, std::string_view member, std::string_view value) {
    return Json{{"type", type}, {member, decode_utf8_lossy(value)}};
}

} // namespace

std::string_view to_string(DictationStatus status) {
    for (const auto& [value, name] : kStatusNames)
        if (value == status)
            return name;
    return "stopped";
}

std::optional<DictationStatus> parse_dictation_status(std::string_view text) {
    for (const auto& [value, name] : kStatusNames)
        if (name == text)
            return value;
    return std::nullopt;
}

bool ends_capture(DictationStatus status) {
    return status != DictationStatus::Listening;
}

Json status_message(DictationStatus status) {
    return message("status", "state", to_string(status));
}

Json partial_message(std::string_view text) {
    return message("partial", "text", text);
}

Json final_message(std::string_view text) {
    return message("final", "text", text);
}

Json error_message(std::string_view text) {
    return message("error", "message", text);
}

Result<Json> parse_dictation_line(std::string_view line) {
    Json value = Json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return fail("not a JSON object");
    auto type = value.find("type");
    if (type == value.end() || !type->is_string())
        return fail("no message type");
    const std::string& type_name = type->get_ref<const std::string&>();
    for (const auto& [name, member] : kTextMembers) {
        if (type_name != name)
            continue;
        auto field = value.find(member);
        if (field == value.end() || !field->is_string() || value.size() != 2)
            return fail("a " + std::string(name) + " message needs exactly the string member " +
                        std::string(member));
        if (name == "status" && !parse_dictation_status(field->get_ref<const std::string&>()))
            return fail("unknown dictation state: " + field->get<std::string>());
        return value;
    }
    return fail("unknown message type: " + type_name);
}

std::optional<DictationStatus> status_of(const Json& message) {
    if (message.value("type", "") != "status")
        return std::nullopt;
    return parse_dictation_status(message.value("state", ""));
}

} // namespace kestrelon
