#include "core/text/jsonc_array_edit.h"

#include "core/text/jsonc_printer.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Children = std::vector<JsoncChild>;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool is_whitespace(const JsoncChild& child) {
    return is_token(child, JsoncTokenKind::Whitespace);
}

bool is_newline(const JsoncChild& child) {
    return is_token(child, JsoncTokenKind::Newline);
}

bool is_comment(const JsoncChild& child) {
    const JsoncToken* token = token_of(child);
    return token && token->is_comment();
}

JsoncChild token(JsoncTokenKind kind, std::string text) {
    return JsoncToken{kind, std::move(text)};
}

// Where the array's elements sit among its children.
std::vector<std::size_t> element_positions(const Children& children) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (node_of(children[i]))
            positions.push_back(i);
    }
    return positions;
}

std::size_t next_significant(const Children& children, std::size_t from) {
    for (std::size_t i = from + 1; i < children.size(); ++i) {
        if (!is_trivia(children[i]))
            return i;
    }
    return kNone;
}

std::size_t previous_significant(const Children& children, std::size_t from) {
    for (std::size_t i = from; i-- > 0;) {
        if (!is_trivia(children[i]))
            return i;
    }
    return kNone;
}

// The first child of the line on which child `at` starts, when nothing but
// white space precedes it on that line.
std::optional<std::size_t> own_line_start(const Children& children, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && is_whitespace(children[first - 1]))
        --first;
    if (first == 0 || !is_newline(children[first - 1]))
        return std::nullopt;
    return first;
}

// The line break ending the line on which child `at` ends, when nothing but
// white space and comments follow it on that line.
std::optional<std::size_t> own_line_end(const Children& children, std::size_t at) {
    std::size_t next = at + 1;
    while (next < children.size() && (is_whitespace(children[next]) || is_comment(children[next])))
        ++next;
    if (next == children.size() || !is_newline(children[next]))
        return std::nullopt;
    return next;
}

std::optional<std::string> own_line_indent(const Children& children, std::size_t at) {
    const std::optional<std::size_t> first = own_line_start(children, at);
    if (!first)
        return std::nullopt;
    std::string indent;
    for (std::size_t i = *first; i < at; ++i)
        indent += print_jsonc_child(children[i]);
    return indent;
}

// ---- Layout of appended elements ------------------------------------------

struct AppendLayout {
    bool one_per_line = true;
    std::string element_indent; // one element per line: its indentation
    std::string separator;      // all on one line: the white space after a comma
    std::string closing_indent; // the indentation of the line on which the array starts
    JsoncStyle value_style;
};

std::string leading_whitespace(std::string_view line) {
    return std::string(line.substr(0, line.find_first_not_of(" \t")));
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r')
            continue;
        lines.push_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// `longer` minus its prefix `shorter`, when it has that prefix and is longer.
std::optional<std::string> indent_step(const std::string& shorter, const std::string& longer) {
    if (longer.size() <= shorter.size() || !longer.starts_with(shorter))
        return std::nullopt;
    return longer.substr(shorter.size());
}

std::string default_indent_unit(const std::string& sample) {
    return sample.find('\t') != std::string::npos ? "\t" : "  ";
}

// The white space after the first comma that separates two elements; " "
// when no two elements are separated yet.
std::string element_separator(const Children& children) {
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        if (!is_token(children[i], JsoncTokenKind::Comma))
            continue;
        if (node_of(children[i + 1]))
            return "";
        if (is_whitespace(children[i + 1]) && i + 2 < children.size() && node_of(children[i + 2]))
            return print_jsonc_child(children[i + 1]);
    }
    return " ";
}

const JsoncNode* last_container(const Children& children) {
    for (std::size_t i = children.size(); i-- > 0;) {
        const JsoncNode* node = node_of(children[i]);
        if (node && (node->kind == JsoncNodeKind::Object || node->kind == JsoncNodeKind::Array))
            return node;
    }
    return nullptr;
}

// Lays nested objects and arrays out like the last container element: on
// several lines with its indentation step, or on one line with or without
// spaces inside the braces.
void follow_container_style(const JsoncNode& container, AppendLayout& layout) {
    const std::string text = print_jsonc(container);
    const std::vector<std::string_view> lines = split_lines(text);
    JsoncStyle& style = layout.value_style;
    if (lines.size() == 1) {
        style.multi_line = false;
        style.pad_braces = text.size() > 2 && text[1] == ' ';
        return;
    }
    style.multi_line = true;
    const std::string closing = leading_whitespace(lines.back());
    if (!layout.one_per_line)
        style.indent = closing;
    if (auto step = indent_step(closing, leading_whitespace(lines[1])))
        style.indent_unit = *step;
}

AppendLayout detect_layout(const JsoncDocument& document, const JsoncNode& array) {
    const Children& children = array.children;
    const std::vector<std::size_t> positions = element_positions(children);
    AppendLayout layout;
    layout.closing_indent = document.line_indent_of(array);
    layout.value_style.newline = document.newline();
    layout.value_style.pad_braces = true;

    std::optional<std::string> indent;
    for (auto position = positions.rbegin(); position != positions.rend() && !indent; ++position)
        indent = own_line_indent(children, *position);
    layout.one_per_line = positions.empty() || indent.has_value();
    if (layout.one_per_line) {
        const std::string unit =
            indent
                ? indent_step(layout.closing_indent, *indent).value_or(default_indent_unit(*indent))
                : default_indent_unit(layout.closing_indent);
        layout.element_indent = indent.value_or(layout.closing_indent + unit);
        layout.value_style.indent = layout.element_indent;
        layout.value_style.indent_unit = unit;
    } else {
        layout.separator = element_separator(children);
        layout.value_style.multi_line = false;
        layout.value_style.indent = layout.closing_indent;
    }
    if (const JsoncNode* container = last_container(children))
        follow_container_style(*container, layout);
    return layout;
}

// ---- Appending ------------------------------------------------------------

Result<std::unique_ptr<JsoncNode>> parse_value_node(const std::string& text) {
    JsoncDocument fragment = TRY(JsoncDocument::parse(text));
    std::unique_ptr<JsoncNode> node = fragment.release_root();
    if (!node)
        return fail("The printed value is empty");
    return node;
}

void append_line_break(Children& into, const AppendLayout& layout, const std::string& indent) {
    into.push_back(token(JsoncTokenKind::Newline, layout.value_style.newline));
    if (!indent.empty())
        into.push_back(token(JsoncTokenKind::Whitespace, indent));
}

void insert_at(Children& children, std::size_t at, Children items) {
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

// An empty array opens up: "[]" becomes "[\n  value\n]". Comments inside
// stay before the new element.
void insert_first(Children& children, const AppendLayout& layout,
                  std::unique_ptr<JsoncNode> value) {
    const std::size_t close = children.size() - 1;
    std::size_t last_comment = kNone;
    for (std::size_t i = 1; i < close; ++i) {
        if (is_comment(children[i]))
            last_comment = i;
    }
    bool line_break_follows = false;
    if (last_comment == kNone) {
        children.erase(children.begin() + 1, children.begin() + static_cast<std::ptrdiff_t>(close));
    } else {
        for (std::size_t i = last_comment + 1; i < close; ++i)
            line_break_follows = line_break_follows || is_newline(children[i]);
    }
    const std::size_t at = last_comment == kNone ? 1 : last_comment + 1;
    Children items;
    append_line_break(items, layout, layout.element_indent);
    items.push_back(std::move(value));
    if (!line_break_follows)
        append_line_break(items, layout, layout.closing_indent);
    insert_at(children, at, std::move(items));
}

void insert_after_last(Children& children, const AppendLayout& layout,
                       std::unique_ptr<JsoncNode> value) {
    const std::size_t last = element_positions(children).back();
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

// ---- Removing ---------------------------------------------------------------

struct Span {
    std::size_t first;
    std::size_t stop; // one past the last
};

// Widens `span` over the white space and line breaks before it, keeping a
// line break that ends a line comment.
void take_blank_before(const Children& children, Span& span) {
    while (span.first > 0) {
        const JsoncChild& previous = children[span.first - 1];
        if (!is_whitespace(previous) && !is_newline(previous))
            break;
        if (is_newline(previous) && span.first >= 2 &&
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
    while (span.stop < children.size() && is_whitespace(children[span.stop]))
        ++span.stop;
    if (span.stop == comma + 1 && before == 0) {
        while (span.first > 0 && is_whitespace(children[span.first - 1]))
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
    if (!element_positions(children).empty())
        return;
    for (std::size_t i = 1; i + 1 < children.size(); ++i) {
        if (!is_whitespace(children[i]) && !is_newline(children[i]))
            return;
    }
    children.erase(children.begin() + 1, children.end() - 1);
}

} // namespace

Status append_array_element(JsoncDocument& document, JsoncNode& array, const Json& value) {
    if (array.kind != JsoncNodeKind::Array)
        return fail("Only an array takes elements");
    const AppendLayout layout = detect_layout(document, array);
    std::unique_ptr<JsoncNode> node =
        TRY(parse_value_node(print_json_value(value, layout.value_style)));
    if (element_positions(array.children).empty())
        insert_first(array.children, layout, std::move(node));
    else
        insert_after_last(array.children, layout, std::move(node));
    return {};
}

Status remove_array_element(JsoncNode& array, std::size_t index) {
    Children& children = array.children;
    const std::vector<std::size_t> positions = element_positions(children);
    if (array.kind != JsoncNodeKind::Array || index >= positions.size())
        return fail("The array has no element " + std::to_string(index));
    const std::size_t element = positions[index];
    const std::size_t after = next_significant(children, element);
    const bool comma_after = is_token(children[after], JsoncTokenKind::Comma);
    // The last element without a comma of its own leaves the comma before it dangling.
    std::size_t dangling_comma = kNone;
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
    if (dangling_comma != kNone)
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(dangling_comma));
    collapse_if_blank(children);
    return {};
}

} // namespace kestrelon
