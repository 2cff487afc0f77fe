#include "core/input/text_runs.h"

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace kestrelon {

std::vector<TextRun> split_text_runs(std::string_view text,
                                     const std::function<bool(char32_t)>& typeable) {
    std::vector<TextRun> runs;
    for (char32_t character : to_code_points(text)) {
        const bool pasted = character != U'\t' && character != U'\n' && !typeable(character);
        if (runs.empty() || runs.back().pasted != pasted)
            runs.push_back(TextRun{pasted, {}});
        append_utf8(runs.back().text, character);
    }
    return runs;
}

} // namespace kestrelon
