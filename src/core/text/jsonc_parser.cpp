#include "core/text/jsonc_parser.h"

#include "core/text/jsonc_lexer.h"
#include "core/text/jsonc_source_position.h"

#include <utility>

namespace kestrelon {
namespace {

using NodeResult = Result<std::unique_ptr<JsoncNode>>;

std::string describe(const JsoncToken& token) {
    switch (token.kind) {
    case JsoncTokenKind::String:
        return "a string";
    case JsoncTokenKind::Number:
        return "a number";
    case JsoncTokenKind::Word:
        return "'" + token.text.substr(0, 32) + "'";
    default:
        return "'" + token.text + "'";
    }
}

class Parser {
public:
    Parser(std::string_view text, std::vector<JsoncLexeme> lexemes)
        : text_(text), lexemes_(std::move(lexemes)) {}

    Result<std::vector<JsoncChild>> parse_document() {
        std::vector<JsoncChild> children;
        take_trivia(children);
        if (!at_end()) {
            children.push_back(TRY(parse_value(1)));
            take_trivia(children);
        }
        if (!at_end())
            return fail(error("Expected the end of the input"));
        return children;
    }

private:
    bool at_end() const { return next_ == lexemes_.size(); }

    const JsoncToken* peek() const { return at_end() ? nullptr : &lexemes_[next_].token; }

    bool next_is(JsoncTokenKind kind) const { return peek() && peek()->kind == kind; }

    JsoncToken take() { return std::move(lexemes_[next_++].token); }

    void take_trivia(std::vector<JsoncChild>& into) {
        while (peek() && peek()->is_trivia())
            into.push_back(take());
    }

    // `expectation` + " but found ..." at the next token.
    std::string error(std::string_view expectation) const {
        if (at_end())
            return jsonc_error_at(text_, text_.size(),
                                  std::string(expectation) + " but found the end of the input");
        return jsonc_error_at(text_, lexemes_[next_].offset,
                              std::string(expectation) + " but found " + describe(*peek()));
    }

    NodeResult parse_value(std::size_t depth) {
        const JsoncToken* token = peek();
        if (!token)
            return fail(error("Expected a value"));
        switch (token->kind) {
        case JsoncTokenKind::OpenBracket:
            return parse_container(JsoncNodeKind::Array, depth);
        case JsoncTokenKind::OpenBrace:
            return parse_container(JsoncNodeKind::Object, depth);
        case JsoncTokenKind::String:
            return scalar(JsoncNodeKind::String);
        case JsoncTokenKind::Number:
            return scalar(JsoncNodeKind::Number);
        case JsoncTokenKind::Word:
            if (token->text == "true" || token->text == "false")
                return scalar(JsoncNodeKind::Boolean);
            if (token->text == "null")
                return scalar(JsoncNodeKind::Null);
            break;
        default:
            break;
        }
        return fail(error("Expected a value"));
    }

    NodeResult scalar(JsoncNodeKind kind) {
        auto node = std::make_unique<JsoncNode>(JsoncNode{kind, {}});
        node->children.push_back(take());
        return node;
    }

    // An array or an object: the opening bracket, then values (members)
    // separated by commas, where a comma may also be missing or trail.
    NodeResult parse_container(JsoncNodeKind kind, std::size_t depth) {
        const bool array = kind == JsoncNodeKind::Array;
        if (depth > kJsoncMaxDepth) {
            return fail(jsonc_error_at(text_, lexemes_[next_].offset,
                                       "Values are nested more than " +
                                           std::to_string(kJsoncMaxDepth) + " levels deep"));
        }
        const JsoncTokenKind close =
            array ? JsoncTokenKind::CloseBracket : JsoncTokenKind::CloseBrace;
        auto node = std::make_unique<JsoncNode>(JsoncNode{kind, {}});
        node->children.push_back(take());
        bool after_item = false;
        while (true) {
            take_trivia(node->children);
            if (next_is(close)) {
                node->children.push_back(take());
                return node;
            }
            if (next_is(JsoncTokenKind::Comma) && after_item) {
                node->children.push_back(take());
                after_item = false;
                continue;
            }
            if (at_end() || next_is(JsoncTokenKind::Comma))
                return fail(
                    error(array ? "Expected a value or ']'" : "Expected a property name or '}'"));
            node->children.push_back(TRY(array ? parse_value(depth + 1) : parse_member(depth)));
            after_item = true;
        }
    }

    NodeResult parse_member(std::size_t depth) {
        if (!next_is(JsoncTokenKind::String) && !next_is(JsoncTokenKind::Word))
            return fail(error("Expected a property name or '}'"));
        auto node = std::make_unique<JsoncNode>(JsoncNode{JsoncNodeKind::Member, {}});
        node->children.push_back(take());
        take_trivia(node->children);
        if (!next_is(JsoncTokenKind::Colon))
            return fail(error("Expected ':' after the property name"));
        node->children.push_back(take());
        take_trivia(node->children);
        node->children.push_back(TRY(parse_value(depth + 1)));
        return node;
    }

    std::string_view text_;
    std::vector<JsoncLexeme> lexemes_;
    std::size_t next_ = 0;
};

} // namespace

Result<std::vector<JsoncChild>> parse_jsonc(std::string_view text) {
    std::vector<JsoncLexeme> lexemes = TRY(lex_jsonc(text));
    return Parser(text, std::move(lexemes)).parse_document();
}

} // namespace kestrelon
