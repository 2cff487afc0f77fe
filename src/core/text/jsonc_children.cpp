#include "core/text/jsonc_children.h"

#include "core/text/jsonc_printer.h"

namespace kestrelon {

bool is_jsonc_whitespace(const JsoncChild& child) {
    return is_token(child, JsoncTokenKind::Whitespace);
}

bool is_jsonc_newline(const JsoncChild& child) {
    return is_token(child, JsoncTokenKind::Newline);
}

bool is_jsonc_comment(const JsoncChild& child) {
    const JsoncToken* token = token_of(child);
    return token && token->is_comment();
}

std::vector<std::size_t> node_positions(const JsoncChildren& children) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (node_of(children[i]))
            positions.push_back(i);
    }
    return positions;
}

std::size_t next_significant(const JsoncChildren& children, std::size_t from) {
    for (std::size_t i = from + 1; i < children.size(); ++i) {
        if (!is_trivia(children[i]))
            return i;
    }
    return kJsoncNoChild;
}

std::size_t previous_significant(const JsoncChildren& children, std::size_t from) {
    for (std::size_t i = from; i-- > 0;) {
        if (!is_trivia(children[i]))
            return i;
    }
    return kJsoncNoChild;
}

std::optional<std::size_t> own_line_start(const JsoncChildren& children, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && is_jsonc_whitespace(children[first - 1]))
        --first;
    if (first == 0 || !is_jsonc_newline(children[first - 1]))
        return std::nullopt;
    return first;
}

std::optional<std::size_t> own_line_end(const JsoncChildren& children, std::size_t at) {
    std::size_t next = at + 1;
    while (next < children.size() &&
           (is_jsonc_whitespace(children[next]) || is_jsonc_comment(children[next])))
        ++next;
    if (next == children.size() || !is_jsonc_newline(children[next]))
        return std::nullopt;
    return next;
}

std::optional<std::string> own_line_indent(const JsoncChildren& children, std::size_t at) {
    const std::optional<std::size_t> first = own_line_start(children, at);
    if (!first)
        return std::nullopt;
    std::string indent;
    for (std::size_t i = *first; i < at; ++i)
        indent += print_jsonc_child(children[i]);
    return indent;
}

} // namespace kestrelon
