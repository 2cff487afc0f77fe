// Arbitrary bytes through the JSON-with-comments editor and the Gemini
// binding planner. Nothing may crash, and the editor's promises must hold:
// - an untouched document prints back byte for byte;
// - removing or appending an array element changes exactly that element;
// - planning over a plan's content changes nothing;
// - stripping a conflict-free plan (with the input as the earlier content)
//   gives back the user's elements, and for a non-empty array the very bytes.

#include "core/adapters/binding_plan.h"
#include "core/text/jsonc_array_edit.h"
#include "core/text/jsonc_document.h"
#include "core/text/jsonc_value.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace kestrelon;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

std::vector<Json> values_of(const JsoncNode& array) {
    std::vector<Json> values;
    for (const JsoncNode* element : array.nodes())
        values.push_back(jsonc_to_json(*element));
    return values;
}

// The root array's elements of `text`; empty for blank text.
std::vector<Json> root_elements(std::string_view text) {
    Result<JsoncDocument> document = JsoncDocument::parse(text);
    require(document.has_value(), "printed text parses again");
    return document->root() ? values_of(*document->root()) : std::vector<Json>{};
}

void check_array_edits(std::string_view input, std::size_t seed) {
    Result<JsoncDocument> document = JsoncDocument::parse(input);
    if (!document || !document->root() || document->root()->kind != JsoncNodeKind::Array)
        return;
    JsoncNode& array = *document->root();
    std::vector<Json> want = values_of(array);
    if (!want.empty()) {
        const std::size_t index = seed % want.size();
        require(remove_array_element(array, index).has_value(), "removal succeeds");
        want.erase(want.begin() + static_cast<std::ptrdiff_t>(index));
        require(root_elements(document->print()) == want, "removal changes only its element");
    }
    const Json appended = {{"command", "x"}, {"key", "f1"}};
    require(append_array_element(*document, array, appended).has_value(), "append succeeds");
    want.push_back(appended);
    require(root_elements(document->print()) == want, "append changes only its element");
}

void check_plan_and_strip(std::string_view input) {
    Result<BindingPlan> plan = plan_gemini_bindings(input);
    if (!plan || !plan->conflicts.empty())
        return;
    Result<BindingPlan> again = plan_gemini_bindings(plan->content);
    require(again.has_value() && again->conflicts.empty() && again->content == plan->content &&
                again->preview == plan->preview,
            "planning over a plan adds nothing");
    Result<std::string> stripped = strip_gemini_bindings(input, plan->content);
    require(stripped.has_value(), "stripping a plan succeeds");
    // A plan succeeds over unparseable input only when the input is blank
    // (the planner starts from [] then).
    Result<JsoncDocument> document = JsoncDocument::parse(input);
    const std::vector<Json> original =
        document && document->root() ? values_of(*document->root()) : std::vector<Json>{};
    require(root_elements(*stripped) == original, "stripping gives back the user's elements");
    if (!original.empty())
        require(*stripped == input, "stripping gives back the user's bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (Result<JsoncDocument> document = JsoncDocument::parse(input)) {
        require(document->print() == input, "an untouched document prints back unchanged");
        if (document->root())
            (void)jsonc_to_json(*document->root());
    }
    check_array_edits(input, size);
    check_plan_and_strip(input);
    // Stripping arbitrary content, with itself or its halves as earlier content.
    (void)strip_gemini_bindings(input, input);
    (void)strip_gemini_bindings(input.substr(0, size / 2), input.substr(size / 2));
    return 0;
}
