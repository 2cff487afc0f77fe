#pragma once

// A parsed JSON-with-comments document: the root value (if any) with the
// trivia around it. Printing an untouched document gives its text back byte
// for byte; edits (jsonc_array_edit.h) change only the text they concern.
//
//     auto document = TRY(JsoncDocument::parse(text));
//     if (document.root() && document.root()->kind == JsoncNodeKind::Array) ...
//     std::string edited = document.print();

#include "core/result.h"
#include "core/text/jsonc_tree.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

class JsoncDocument {
public:
    // Parses with every leniency of jsonc_parser.h.
    static Result<JsoncDocument> parse(std::string_view text);

    // The root value; nullptr when the text holds only white space and comments.
    JsoncNode* root();
    const JsoncNode* root() const;

    std::string print() const;

    // The line break the document uses: that of its first line, "\n" when it
    // has only one line.
    std::string newline() const;

    // The white space that begins the line on which `node` starts, whatever
    // else stands between it and the node.
    std::string line_indent_of(const JsoncNode& node) const;

    // Takes the root value out of the document.
    std::unique_ptr<JsoncNode> release_root();

private:
    explicit JsoncDocument(std::vector<JsoncChild> children) : children_(std::move(children)) {}

    std::vector<JsoncChild> children_;
};

} // namespace kestrelon
