#include "core/text/jsonc_array_edit.h"

#include "core/text/jsonc_array_layout.h"
#include "core/text/jsonc_children.h"
#include "core/text/jsonc_printer.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Children = JsoncChildren;

JsoncChild token(JsoncTokenKind kind, std::string text) {
    return JsoncToken{kind, std::move(text)};
}

void insert_at(Children& children, std::size_t at, Children items) {
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

// ---- Appending ------------------------------------------------------------

Result<std::unique_ptr<JsoncNode>> parse_value_node(const std::string& text) {
    JsoncDocument fragment = TRY(JsoncDocument::parse(text));
    std::unique_ptr<JsoncNode> node = fragment.release_root();
    if (!node)
        return fail("The printed value is empty");
    return node;
}

void append_line_break(Children& into, const JsoncArrayLayout& layout, const std::string& indent) {
    into.push_back(token(JsoncTokenKind::Newline, layout.value_style.newline));
    if (!indent.empty())
        into.push_back(token(JsoncTokenKind::Whitespace, indent));
}

// An empty array opens up: "[]" becomes "[\n  value\n]". Comments inside
// stay before the new element.
void insert_first(Children& children, const JsoncArrayLayout& layout,
                  std::unique_ptr<JsoncNode> value) {
    const std::size_t close = children.size() - 1;
    std::size_t last_comment = kJsoncNoChild;
    for (std::size_t i = 1; i < close; ++i) {
        if (is_jsonc_comment(children[i]))
            last_comment = i;
    }
    bool line_break_follows = false;
    if (last_comment == kJsoncNoChild) {
        children.erase(children.begin() + 1, children.begin() + static_cast<std::ptrdiff_t>(close));
    } else {
        for (std::size_t i = last_comment + 1; i < close; ++i)
            line_break_follows = line_break_follows || is_jsonc_newline(children[i]);
    }
    const std::size_t at = last_comment == kJsoncNoChild ? 1 : last_comment + 1;
    Children items;
    append_line_break(items, layout, layout.element_indent);
    items.push_back(std::move(value));
    if (!line_break_follows)
        append_line_break(items, layout, layout.array_indent);
    insert_at(children, at, std::move(items));
}

void insert_after_last(Children& children, const JsoncArrayLayout& layout,
                       std::unique_ptr<JsoncNode> value) {
    const std::size_t last = node_positions(children).back();
    std::size_t comma = next_significant(children, last);
    const bool trailing_comma = is_token(children[comma], JsoncTokenKind::Comma);
    if (!trailing_comma) {
        comma = last + 1;
        Children separator;
        separator.push_back(token(JsoncTokenKind::Comma, ","));
        insert_at(children, comma, std::move(separator));
    }
    Children items;
    if (layout.one_per_line)
        append_line_break(items, layout, layout.element_indent);
    else if (!layout.separator.empty())
        items.push_back(token(JsoncTokenKind::Whitespace, layout.separator));
    items.push_back(std::move(value));
    if (trailing_comma)
        items.push_back(token(JsoncTokenKind::Comma, ","));
    // On its own line, the new element goes below comments that end the
    // line of the last element.
    std::size_t at = comma + 1;
    if (layout.one_per_line)
        at = own_line_end(children, comma).value_or(at);
    insert_at(children, at, std::move(items));
}

struct Span {
    std::size_t first;
    std::size_t stop; // one past the last
};

// Widens `span` over the white space and line breaks before it, keeping a
// line break that ends a line comment.
void take_blank_before(const Children& children, Span& span) {
    while (span.first > 0) {
        const JsoncChild& previous = children[span.first - 1];
        if (!is_jsonc_whitespace(previous) && !is_jsonc_newline(previous))
            break;
        if (is_jsonc_newline(previous) && span.first >= 2 &&
            is_token(children[span.first - 2], JsoncTokenKind::LineComment))
            break;
        --span.first;
    }
}

// An element that shares a line with something else, followed by its comma.
// After another element's comma it goes with the blank before it (" b," from
// "[a, b, c]"), which is how it was appended; first in the array, with the
// white space after it ("a, " from "[a, b]").
Span inline_span_with_comma(const Children& children, std::size_t element, std::size_t comma) {
    Span span{element, comma + 1};
    const std::size_t before = previous_significant(children, element);
    if (is_token(children[before], JsoncTokenKind::Comma)) {
        take_blank_before(children, span);
        return span;
    }
    while (span.stop < children.size() && is_jsonc_whitespace(children[span.stop]))
        ++span.stop;
    if (span.stop == comma + 1 && before == 0) {
        while (span.first > 0 && is_jsonc_whitespace(children[span.first - 1]))
            --span.first;
    }
    return span;
}

// An element without a comma after it goes with the blank before it.
Span inline_span_without_comma(const Children& children, std::size_t element) {
    Span span{element, element + 1};
    take_blank_before(children, span);
    return span;
}

char edge_character(const JsoncChild& child, bool last) {
    const std::string text = print_jsonc_child(child);
    if (text.empty())
        return '\0';
    return last ? text.back() : text.front();
}

// Whether two neighbours would run together into one token ("true" and "1").
bool would_merge(const JsoncChild& left, const JsoncChild& right) {
    const auto glues = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '.' || c == '+' || c == '-';
    };
    return glues(edge_character(left, true)) && glues(edge_character(right, false));
}

void collapse_if_blank(Children& children) {
    if (!node_positions(children).empty())
        return;
    for (std::size_t i = 1; i + 1 < children.size(); ++i) {
        if (!is_jsonc_whitespace(children[i]) && !is_jsonc_newline(children[i]))
            return;
    }
    children.erase(children.begin() + 1, children.end() - 1);
}

} // namespace

Status append_array_element(JsoncDocument& document, JsoncNode& array, const Json& value) {
    if (array.kind != JsoncNodeKind::Array)
        return fail("Only an array takes elements");
    const JsoncArrayLayout layout = detect_array_layout(document, array);
    std::unique_ptr<JsoncNode> node =
        TRY(parse_value_node(print_json_value(value, layout.value_style)));
    if (node_positions(array.children).empty())
        insert_first(array.children, layout, std::move(node));
    else
        insert_after_last(array.children, layout, std::move(node));
    return {};
}

Status remove_array_element(JsoncNode& array, std::size_t index) {
    Children& children = array.children;
    const std::vector<std::size_t> positions = node_positions(children);
    if (array.kind != JsoncNodeKind::Array || index >= positions.size())
        return fail("The array has no element " + std::to_string(index));
    const std::size_t element = positions[index];
    const std::size_t after = next_significant(children, element);
    const bool comma_after = is_token(children[after], JsoncTokenKind::Comma);
    // The last element without a comma of its own leaves the comma before it dangling.
    std::size_t dangling_comma = kJsoncNoChild;
    if (!comma_after && index + 1 == positions.size()) {
        const std::size_t before = previous_significant(children, element);
        if (is_token(children[before], JsoncTokenKind::Comma))
            dangling_comma = before;
    }
    const std::size_t end = comma_after ? after : element;
    const std::optional<std::size_t> line_start = own_line_start(children, element);
    const std::optional<std::size_t> line_end = own_line_end(children, end);
    Span span{};
    if (line_start && line_end)
        span = {*line_start - 1, *line_end}; // from the line break before to the one after
    else if (comma_after)
        span = inline_span_with_comma(children, element, after);
    else
        span = inline_span_without_comma(children, element);

    children.erase(children.begin() + static_cast<std::ptrdiff_t>(span.first),
                   children.begin() + static_cast<std::ptrdiff_t>(span.stop));
    if (span.first > 0 && would_merge(children[span.first - 1], children[span.first])) {
        Children space;
        space.push_back(token(JsoncTokenKind::Whitespace, " "));
        insert_at(children, span.first, std::move(space));
    }
    if (dangling_comma != kJsoncNoChild)
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(dangling_comma));
    collapse_if_blank(children);
    return {};
}

} // namespace kestrelon
