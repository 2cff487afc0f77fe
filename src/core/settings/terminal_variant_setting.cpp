#include "core/settings/terminal_variant_setting.h"

namespace kestrelon {

std::optional<TerminalVariant> restorable_terminal_variant(const std::optional<Json>& stored) {
    if (!stored || !stored->is_string())
        return std::nullopt;
    std::optional<TerminalVariant> variant =
        parse_terminal_variant(stored->get_ref<const std::string&>());
    if (variant == TerminalVariant::Unknown)
        return std::nullopt;
    return variant;
}

} // namespace kestrelon
