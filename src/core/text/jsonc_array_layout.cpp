#include "core/text/jsonc_array_layout.h"

#include "core/text/jsonc_children.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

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
std::string element_separator(const JsoncChildren& children) {
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        if (!is_token(children[i], JsoncTokenKind::Comma))
            continue;
        if (node_of(children[i + 1]))
            return "";
        if (is_jsonc_whitespace(children[i + 1]) && i + 2 < children.size() &&
            node_of(children[i + 2]))
            return print_jsonc_child(children[i + 1]);
    }
    return " ";
}

const JsoncNode* last_container(const JsoncChildren& children) {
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
void follow_container_style(const JsoncNode& container, JsoncArrayLayout& layout) {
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

} // namespace

JsoncArrayLayout detect_array_layout(const JsoncDocument& document, const JsoncNode& array) {
    const JsoncChildren& children = array.children;
    const std::vector<std::size_t> positions = node_positions(children);
    JsoncArrayLayout layout;
    layout.array_indent = document.line_indent_of(array);
    layout.value_style.newline = document.newline();
    layout.value_style.pad_braces = true;

    std::optional<std::string> indent;
    for (auto position = positions.rbegin(); position != positions.rend() && !indent; ++position)
        indent = own_line_indent(children, *position);
    layout.one_per_line = positions.empty() || indent.has_value();
    if (layout.one_per_line) {
        const std::string unit =
            indent
                ? indent_step(layout.array_indent, *indent).value_or(default_indent_unit(*indent))
                : default_indent_unit(layout.array_indent);
        layout.element_indent = indent.value_or(layout.array_indent + unit);
        layout.value_style.indent = layout.element_indent;
        layout.value_style.indent_unit = unit;
    } else {
        layout.separator = element_separator(children);
        layout.value_style.multi_line = false;
        layout.value_style.indent = layout.array_indent;
    }
    if (const JsoncNode* container = last_container(children))
        follow_container_style(*container, layout);
    return layout;
}

} // namespace kestrelon
