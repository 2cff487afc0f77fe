#pragma once

// The concrete syntax tree of JSON-with-comments text. A node keeps every
// token of its text in order, trivia included, interleaved with its child
// nodes, so printing the tree gives the text back byte for byte and an edit
// is a change to one node's child list.
//
//     [ // users
//       {"key": "f1"}, ]
//
// is an Array node with the children: '[', " ", "// users", "\n", "  ",
// Object node, ',', " ", ']'. The Object node holds '{', a Member node
// ("key" ':' " " String node) and '}'.

#include "core/text/jsonc_token.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kestrelon {

enum class JsoncNodeKind : std::uint8_t {
    Array,
    Object,
    Member, // a property name token, ':' and the value node
    String,
    Number,
    Boolean,
    Null,
};

struct JsoncNode;

// One child of a node or of the document: a token or a node.
class JsoncChild {
public:
    JsoncChild(JsoncToken token);
    JsoncChild(std::unique_ptr<JsoncNode> node);

    const JsoncToken* token() const { return node_ ? nullptr : &token_; }
    JsoncNode* node() const { return node_.get(); }
    // Moves the node out, leaving an empty token in its place.
    std::unique_ptr<JsoncNode> release_node() { return std::move(node_); }

private:
    JsoncToken token_; // unused when this child is a node
    std::unique_ptr<JsoncNode> node_;
};

struct JsoncNode {
    JsoncNodeKind kind;
    std::vector<JsoncChild> children; // tokens and nodes in text order

    // The child nodes in order: an array's elements, an object's members, a
    // member's value; none for scalars.
    std::vector<const JsoncNode*> nodes() const;
    std::vector<JsoncNode*> nodes();

    // A scalar's literal, a member's property name, a container's opening
    // bracket.
    const JsoncToken& first_token() const;
};

// Defined once JsoncNode is complete, as the unique_ptr needs it.
inline JsoncChild::JsoncChild(JsoncToken token) : token_(std::move(token)) {}

inline JsoncChild::JsoncChild(std::unique_ptr<JsoncNode> node)
    : token_{JsoncTokenKind::Whitespace, {}}, node_(std::move(node)) {}

inline const JsoncToken* token_of(const JsoncChild& child) {
    return child.token();
}

inline JsoncNode* node_of(const JsoncChild& child) {
    return child.node();
}

inline bool is_token(const JsoncChild& child, JsoncTokenKind kind) {
    const JsoncToken* token = token_of(child);
    return token && token->kind == kind;
}

inline bool is_trivia(const JsoncChild& child) {
    const JsoncToken* token = token_of(child);
    return token && token->is_trivia();
}

} // namespace kestrelon
