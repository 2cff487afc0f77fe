#include "core/text/jsonc_tree.h"

namespace kestrelon {

std::vector<const JsoncNode*> JsoncNode::nodes() const {
    std::vector<const JsoncNode*> found;
    for (const JsoncChild& child : children) {
        if (const JsoncNode* node = node_of(child))
            found.push_back(node);
    }
    return found;
}

std::vector<JsoncNode*> JsoncNode::nodes() {
    std::vector<JsoncNode*> found;
    for (const JsoncChild& child : children) {
        if (JsoncNode* node = node_of(child))
            found.push_back(node);
    }
    return found;
}

const JsoncToken& JsoncNode::first_token() const {
    // Every node starts with a token: the parser builds no other kind.
    return *children.front().token();
}

} // namespace kestrelon
