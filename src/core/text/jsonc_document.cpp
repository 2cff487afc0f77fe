#include "core/text/jsonc_document.h"

#include "core/text/jsonc_parser.h"
#include "core/text/jsonc_printer.h"

namespace kestrelon {
namespace {

// Walks the tokens in text order, keeping track of the current line's
// leading white space, until it reaches a given node.
class LineIndentFinder {
public:
    explicit LineIndentFinder(const JsoncNode& target) : target_(&target) {}

    bool find_in(const std::vector<JsoncChild>& children) {
        for (const JsoncChild& child : children) {
            if (const JsoncToken* token = token_of(child)) {
                visit(*token);
                continue;
            }
            const JsoncNode* node = node_of(child);
            if (node == target_ || find_in(node->children))
                return true;
        }
        return false;
    }

    const std::string& indent() const { return indent_; }

private:
    void visit(const JsoncToken& token) {
        if (token.kind == JsoncTokenKind::Newline) {
            indent_.clear();
            at_line_start_ = true;
        } else if (token.kind == JsoncTokenKind::Whitespace && at_line_start_) {
            indent_ += token.text;
        } else {
            at_line_start_ = false;
        }
    }

    const JsoncNode* target_;
    std::string indent_;
    bool at_line_start_ = true;
};

const JsoncToken* first_newline(const std::vector<JsoncChild>& children) {
    for (const JsoncChild& child : children) {
        if (is_token(child, JsoncTokenKind::Newline))
            return token_of(child);
        if (const JsoncNode* node = node_of(child)) {
            if (const JsoncToken* found = first_newline(node->children))
                return found;
        }
    }
    return nullptr;
}

JsoncNode* first_node(const std::vector<JsoncChild>& children) {
    for (const JsoncChild& child : children) {
        if (JsoncNode* node = node_of(child))
            return node;
    }
    return nullptr;
}

} // namespace

Result<JsoncDocument> JsoncDocument::parse(std::string_view text) {
    return JsoncDocument(TRY(parse_jsonc(text)));
}

JsoncNode* JsoncDocument::root() {
    return first_node(children_);
}

const JsoncNode* JsoncDocument::root() const {
    return first_node(children_);
}

std::string JsoncDocument::print() const {
    return print_jsonc(children_);
}

std::string JsoncDocument::newline() const {
    const JsoncToken* found = first_newline(children_);
    return found ? found->text : "\n";
}

std::string JsoncDocument::line_indent_of(const JsoncNode& node) const {
    LineIndentFinder finder(node);
    finder.find_in(children_);
    return finder.indent();
}

std::unique_ptr<JsoncNode> JsoncDocument::release_root() {
    for (auto child = children_.begin(); child != children_.end(); ++child) {
        if (child->node()) {
            std::unique_ptr<JsoncNode> root = child->release_node();
            children_.erase(child);
            return root;
        }
    }
    return nullptr;
}

} // namespace kestrelon
