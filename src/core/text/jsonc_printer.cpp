#include "core/text/jsonc_printer.h"

namespace kestrelon {
namespace {

void append_text(const std::vector<JsoncChild>& children, std::string& out) {
    for (const JsoncChild& child : children) {
        if (const JsoncNode* node = node_of(child))
            append_text(node->children, out);
        else if (const JsoncToken* token = token_of(child))
            out += token->text;
    }
}

std::string scalar_text(const Json& value) {
    // Replacing ill-formed UTF-8 keeps the dump from throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class ValuePrinter {
public:
    explicit ValuePrinter(const JsoncStyle& style) : style_(style) {}

    void print(const Json& value, const std::string& indent, std::string& out) const {
        if (value.is_object() && !value.empty()) {
            print_container(value, indent, '{', '}', out);
        } else if (value.is_array() && !value.empty()) {
            print_container(value, indent, '[', ']', out);
        } else {
            out += scalar_text(value);
        }
    }

private:
    void print_container(const Json& value, const std::string& indent, char open, char close,
                         std::string& out) const {
        const bool object = value.is_object();
        const bool padded = object && style_.pad_braces && !style_.multi_line;
        const std::string inner = indent + style_.indent_unit;
        out += open;
        if (padded)
            out += ' ';
        bool first = true;
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (!first)
                out += style_.multi_line ? "," : ", ";
            first = false;
            if (style_.multi_line)
                out += style_.newline + inner;
            if (object)
                out += scalar_text(item.key()) + ": ";
            print(item.value(), inner, out);
        }
        if (style_.multi_line)
            out += style_.newline + indent;
        if (padded)
            out += ' ';
        out += close;
    }

    const JsoncStyle& style_;
};

} // namespace

std::string print_jsonc(const std::vector<JsoncChild>& children) {
    std::string out;
    append_text(children, out);
    return out;
}

std::string print_jsonc(const JsoncNode& node) {
    return print_jsonc(node.children);
}

std::string print_jsonc_child(const JsoncChild& child) {
    std::string out;
    if (const JsoncNode* node = node_of(child))
        append_text(node->children, out);
    else if (const JsoncToken* token = token_of(child))
        out = token->text;
    return out;
}

std::string print_json_value(const Json& value, const JsoncStyle& style) {
    std::string out;
    ValuePrinter(style).print(value, style.indent, out);
    return out;
}

} // namespace kestrelon
