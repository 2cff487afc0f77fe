#include "core/adapters/binding_plan.h"

#include "core/text/toml_document.h"
#include "core/text/utf8.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

const std::string kNewlinePreview = "tui.keymap.editor.insert_newline = \"alt-shift-n\"";
const std::string kTranscriptPreview = "tui.keymap.global.open_transcript = \"alt-shift-r\"";
const std::string kNewlineEntry = "insert_newline = [\"ctrl-j\", \"ctrl-m\", \"enter\", "
                                  "\"shift-enter\", \"alt-enter\", \"alt-shift-n\"]";
const std::string kTranscriptEntry = "open_transcript = [\"ctrl-t\", \"alt-shift-r\"]";
const std::string kFresh =
    "[tui.keymap.editor]\n" + kNewlineEntry + "\n\n[tui.keymap.global]\n" + kTranscriptEntry + "\n";
// What earlier versions of the adapter wrote into a file without [tui].
const std::string kInlineFresh =
    "tui = { keymap = { editor = { insert_newline = \"f13\" }, global = { "
    "open_transcript = \"f15\" } } }\n";

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<fs::path> toml_files(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".toml")
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

fs::path golden_dir() {
    return fs::path(KESTRELON_SOURCE_DIR) / "tests/data/adapters/codex";
}

fs::path corpus_dir(const char* kind) {
    return fs::path(KESTRELON_SOURCE_DIR) / "tests/data/conformance/toml-test" / kind;
}

TEST(CodexBindings, PlansTheEdgeCases) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want_content;
        Lines want_preview;
        Lines want_conflicts;
    };
    const std::string conflicting = "[tui.keymap.editor]\ninsert_newline = \"enter\"\n";
    const std::string twice_used =
        "[tui.keymap.editor]\nscroll = \"alt-shift-r\"\n"
        "[tui.keymap.global]\npager = \"alt-shift-r\"\nmore = [\"x\", \"alt-shift-r\"]\n";
    const std::string array_value =
        "tui.keymap.editor.insert_newline = [\"enter\", \"alt-shift-n\"]\n";
    const Case cases[] = {
        {"no file", "", kFresh, {kNewlinePreview, kTranscriptPreview}, {}},
        {"blank file keeps its bytes",
         " \n\t\n",
         " \n\t\n\n" + kFresh,
         {kNewlinePreview, kTranscriptPreview},
         {}},
        {"row 1 bound to another key",
         conflicting,
         conflicting,
         {kTranscriptPreview},
         {"Codex tui.keymap.editor.insert_newline already has a different binding"}},
        {"alt-shift-r used by one action in each context, in document order",
         twice_used,
         twice_used,
         {kNewlinePreview, kTranscriptPreview},
         {"alt-shift-r is already used by Codex tui.keymap.editor.scroll",
          "alt-shift-r is already used by Codex tui.keymap.global.pager",
          "alt-shift-r is already used by Codex tui.keymap.global.more"}},
        {"an array holding the key matches",
         array_value,
         array_value + "\n[tui.keymap.global]\n" + kTranscriptEntry + "\n",
         {kNewlinePreview, kTranscriptPreview},
         {}},
        {"both already installed", kFresh, kFresh, {kNewlinePreview, kTranscriptPreview}, {}},
        {"non-table contexts are skipped in the conflict scan",
         "tui.keymap.other = \"f13\"\n",
         "tui.keymap.other = \"f13\"\n\n" + kFresh,
         {kNewlinePreview, kTranscriptPreview},
         {}},
    };
    for (const Case& c : cases) {
        auto plan = plan_codex_bindings(c.input);
        ASSERT_TRUE(plan) << c.desc << ": " << plan.error();
        EXPECT_EQ(plan->content, c.want_content) << c.desc;
        EXPECT_EQ(plan->preview, c.want_preview) << c.desc;
        EXPECT_EQ(plan->conflicts, c.want_conflicts) << c.desc;
    }
}

TEST(CodexBindings, PlanningFailures) {
    struct Case {
        const char* desc;
        std::string input;
        std::string want_error_prefix;
    };
    const Case cases[] = {
        {"not UTF-8", "a = \"\xFF\"\n",
         "Codex config is not UTF-8: invalid utf-8 sequence of 1 bytes from index 5"},
        {"not TOML", "a = \n", "Codex config is not valid TOML: TOML parse error at line 1"},
        {"a form feed is no TOML white space", "\f", "Codex config is not valid TOML: "},
        {"tui is a string", "tui = \"x\"\n",
         "Codex config has no place for tui.keymap.editor.insert_newline: `tui` is not a table"},
        {"keymap is an array of tables", "[[tui.keymap]]\n",
         "Codex config has no place for tui.keymap.editor.insert_newline: `tui.keymap` is an "
         "array of tables"},
        {"only the second context is unplaceable", "[tui.keymap]\nglobal = 1\n",
         "Codex config has no place for tui.keymap.global.open_transcript: "
         "`tui.keymap.global` is not a table"},
    };
    for (const Case& c : cases) {
        auto plan = plan_codex_bindings(c.input);
        ASSERT_FALSE(plan) << c.desc;
        EXPECT_TRUE(plan.error().starts_with(c.want_error_prefix))
            << c.desc << ": " << plan.error();
    }
}

TEST(CodexBindings, StripsOnlyWhatTheAdapterAdded) {
    struct Case {
        const char* desc;
        std::string earlier;
        std::string current;
        std::string want;
    };
    const Case cases[] = {
        {"fresh install", "", kFresh, ""},
        {"a user binding added next to ours keeps its table", "",
         "tui = { keymap = { editor = { insert_newline = \"f13\", mine = \"x\" }, global = { "
         "open_transcript = \"f15\" } } }\n",
         "tui = { keymap = { editor = { mine = \"x\" } } }\n"},
        {"tables the earlier content had stay, even empty", "[tui.keymap.editor]\n",
         "[tui.keymap.editor]\ninsert_newline = \"f13\"\n[tui.keymap]\n"
         "global = { open_transcript = \"f15\" }\n",
         "[tui.keymap.editor]\n"},
        {"a header the user wrote stays", "tui.x = 1\n",
         "tui.x = 1\n[tui.keymap]\n[tui.keymap.global]\nopen_transcript = \"f15\"\n",
         "tui.x = 1\n"},
        {"earlier bindings stay", "[tui.keymap.global]\nopen_transcript = \"f15\"\n",
         "[tui.keymap.global]\nopen_transcript = \"f15\"\n"
         "[tui.keymap.editor]\ninsert_newline = \"f13\"\n",
         "[tui.keymap.global]\nopen_transcript = \"f15\"\n"},
        {"an array of our key alone goes", "", "tui.keymap.editor.insert_newline = [\"f13\"]\n",
         ""},
        {"other strings are never removed", "", "tui.keymap.global.open_transcript = \"f16\"\n",
         "tui.keymap.global.open_transcript = \"f16\"\n"},
        {"dotted entries go with their line", "a = 1\n",
         "a = 1\ntui.keymap.editor.insert_newline = \"f13\" # ours\nb = 2\n", "a = 1\nb = 2\n"},
        {"blank earlier content", "\n", "tui.keymap.global.open_transcript = \"f15\"", ""},
    };
    for (const Case& c : cases) {
        auto stripped = strip_codex_bindings(c.earlier, c.current);
        ASSERT_TRUE(stripped) << c.desc << ": " << stripped.error();
        EXPECT_EQ(*stripped, c.want) << c.desc;
    }
}

TEST(CodexBindings, StrippingFailures) {
    struct Case {
        const char* desc;
        std::string earlier;
        std::string current;
        std::string want_error_prefix;
    };
    const Case cases[] = {
        {"earlier not UTF-8", "\xC3", "", "Original Codex config is not UTF-8: "},
        {"earlier not TOML", "[a", "", "Original Codex config is not valid TOML: TOML parse error"},
        {"current not UTF-8", "", "\xC3", "Codex config is not UTF-8: "},
        {"current not TOML", "", "[a", "Codex config is not valid TOML: TOML parse error"},
    };
    for (const Case& c : cases) {
        auto stripped = strip_codex_bindings(c.earlier, c.current);
        ASSERT_FALSE(stripped) << c.desc;
        EXPECT_TRUE(stripped.error().starts_with(c.want_error_prefix))
            << c.desc << ": " << stripped.error();
    }
}

// Each folder holds input.toml and the planned.toml the planner must
// produce (KESTRELON_UPDATE_GOLDEN=1 rewrites them); stripping the plan
// with the input as earlier content gives the input back.
TEST(CodexBindings, GoldenFiles) {
    struct Case {
        const char* name;
        Lines want_preview;
        Lines want_conflicts;
    };
    const Case cases[] = {
        {"fresh", {kNewlinePreview, kTranscriptPreview}, {}},
        {"comments", {kNewlinePreview, kTranscriptPreview}, {}},
        {"sections", {kNewlinePreview, kTranscriptPreview}, {}},
        {"implicit-keymap", {kNewlinePreview, kTranscriptPreview}, {}},
        {"dotted", {kNewlinePreview, kTranscriptPreview}, {}},
        {"inline", {kNewlinePreview, kTranscriptPreview}, {}},
        {"conflicts",
         {kTranscriptPreview},
         {"Codex tui.keymap.editor.insert_newline already has a different binding",
          "alt-shift-r is already used by Codex tui.keymap.editor.scroll",
          "alt-shift-r is already used by Codex tui.keymap.global.pager"}},
    };
    const bool update = std::getenv("KESTRELON_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        const fs::path dir = golden_dir() / c.name;
        const std::string input = read_bytes(dir / "input.toml");
        auto plan = plan_codex_bindings(input);
        ASSERT_TRUE(plan) << c.name << ": " << plan.error();
        if (update)
            write_bytes(dir / "planned.toml", plan->content);
        EXPECT_EQ(plan->content, read_bytes(dir / "planned.toml")) << c.name;
        EXPECT_EQ(plan->preview, c.want_preview) << c.name;
        EXPECT_EQ(plan->conflicts, c.want_conflicts) << c.name;
        EXPECT_EQ(strip_codex_bindings(input, plan->content), input) << c.name;
    }
}

// The planned document reads as the input plus the two entries.
void expect_input_plus_entries(const std::string& input, const std::string& planned) {
    toml::table before = toml::parse(input);
    toml::table after = toml::parse(planned);
    const toml::array* newline = after.at_path("tui.keymap.editor.insert_newline").as_array();
    const toml::array* transcript = after.at_path("tui.keymap.global.open_transcript").as_array();
    ASSERT_TRUE(newline && transcript);
    EXPECT_EQ(newline->back().value<std::string>(), "alt-shift-n");
    EXPECT_EQ(transcript->back().value<std::string>(), "alt-shift-r");
    after.erase("tui");
    EXPECT_EQ(after, before);
}

TEST(CodexBindings, ValidCorpusPlansAndStripsBack) {
    const auto files = toml_files(corpus_dir("valid"));
    ASSERT_GT(files.size(), 100u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string input = read_bytes(file);
        auto plan = plan_codex_bindings(input);
        if (!plan) {
            EXPECT_TRUE(plan.error().starts_with("Codex config has no place for ")) << plan.error();
            continue;
        }
        EXPECT_TRUE(plan->conflicts.empty());
        expect_input_plus_entries(input, plan->content);
        EXPECT_EQ(strip_codex_bindings(input, plan->content), input);
    }
}

TEST(CodexBindings, InvalidCorpusIsRefused) {
    const auto files = toml_files(corpus_dir("invalid"));
    ASSERT_GT(files.size(), 100u);
    for (const fs::path& file : files) {
        auto plan = plan_codex_bindings(read_bytes(file));
        ASSERT_FALSE(plan) << file;
        // The UTF-8 check comes first, so the bad encodings fail there.
        const std::string prefix = is_valid_utf8(read_bytes(file))
                                       ? "Codex config is not valid TOML: "
                                       : "Codex config is not UTF-8: ";
        EXPECT_TRUE(plan.error().starts_with(prefix)) << file << ": " << plan.error();
    }
}

TEST(CodexBindings, KeepsCodexDefaultKeysAndGivesThemBack) {
    auto plan = plan_codex_bindings("");
    ASSERT_TRUE(plan) << plan.error();
    toml::table planned = toml::parse(plan->content);
    auto keys = [&](const char* path) {
        std::vector<std::string> out;
        if (const toml::array* array = planned.at_path(path).as_array())
            for (const auto& element : *array)
                out.push_back(element.value_or(std::string()));
        return out;
    };
    EXPECT_EQ(keys("tui.keymap.editor.insert_newline"),
              Lines({"ctrl-j", "ctrl-m", "enter", "shift-enter", "alt-enter", "alt-shift-n"}));
    EXPECT_EQ(keys("tui.keymap.global.open_transcript"), Lines({"ctrl-t", "alt-shift-r"}));
    EXPECT_EQ(codex_defaults_version(), "0.177.3");

    struct Case {
        const char* desc;
        std::string current;
        std::string want;
    };
    const Case cases[] = {
        {"exactly what the adapter wrote goes", kFresh, ""},
        {"a key the user added stays, ours goes",
         "[tui.keymap.editor]\ninsert_newline = [\"ctrl-j\", \"alt-shift-n\", \"ctrl-x\"]\n",
         "[tui.keymap.editor]\ninsert_newline = [\"ctrl-j\", \"ctrl-x\"]\n"},
        {"a key an earlier version wrote goes too",
         "[tui.keymap.editor]\ninsert_newline = [\"ctrl-j\", \"f13\", \"ctrl-x\"]\n",
         "[tui.keymap.editor]\ninsert_newline = [\"ctrl-j\", \"ctrl-x\"]\n"},
        {"our key alone goes with its entry",
         "tui.keymap.editor.insert_newline = [\"alt-shift-n\"]\n", ""},
        {"the string an earlier version wrote goes", kInlineFresh, ""},
    };
    for (const Case& c : cases) {
        auto stripped = strip_codex_bindings("", c.current);
        ASSERT_TRUE(stripped) << c.desc << ": " << stripped.error();
        EXPECT_EQ(*stripped, c.want) << c.desc;
    }
}

// Earlier versions bound function keys: F15 to the transcript (Codex reads
// the F15 of xterm and VTE terminals, ESC[28~, as F13), then F13 to the new
// line and F14 to the transcript, which KDE and GNOME cannot send on a stock
// layout. Their installs are neither in place nor in conflict; repair
// (strip, then plan) swaps the keys and keeps Codex's defaults, and
// stripping takes every such key out.
TEST(CodexBindings, RetiredKeysAreRepaired) {
    const std::string newline_defaults =
        "insert_newline = [\"ctrl-j\", \"ctrl-m\", \"enter\", \"shift-enter\", \"alt-enter\", ";
    struct Case {
        const char* desc;
        std::string install;
    };
    const Case cases[] = {
        {"F13 and F15", "[tui.keymap.editor]\n" + newline_defaults +
                            "\"f13\"]\n\n[tui.keymap.global]\n"
                            "open_transcript = [\"ctrl-t\", \"f15\"]\n"},
        {"F13 and F14", "[tui.keymap.editor]\n" + newline_defaults +
                            "\"f13\"]\n\n[tui.keymap.global]\n"
                            "open_transcript = [\"ctrl-t\", \"f14\"]\n"},
        {"only the new line still F13", "[tui.keymap.editor]\n" + newline_defaults +
                                            "\"f13\"]\n\n[tui.keymap.global]\n" + kTranscriptEntry +
                                            "\n"},
        {"only the transcript still F14", "[tui.keymap.editor]\n" + kNewlineEntry +
                                              "\n\n[tui.keymap.global]\n"
                                              "open_transcript = [\"ctrl-t\", \"f14\"]\n"},
    };
    for (const Case& c : cases) {
        auto plan = plan_codex_bindings(c.install);
        ASSERT_TRUE(plan) << c.desc << ": " << plan.error();
        EXPECT_TRUE(plan->conflicts.empty()) << c.desc;
        EXPECT_TRUE(plan->outdated) << c.desc;
        EXPECT_FALSE(plan->in_place) << c.desc;
        EXPECT_EQ(plan->preview, Lines({kNewlinePreview, kTranscriptPreview})) << c.desc;

        auto stripped = strip_codex_bindings("", c.install);
        ASSERT_TRUE(stripped) << c.desc << ": " << stripped.error();
        EXPECT_EQ(*stripped, "") << c.desc;
        auto repaired = plan_codex_bindings(*stripped);
        ASSERT_TRUE(repaired) << c.desc << ": " << repaired.error();
        EXPECT_EQ(repaired->content, kFresh) << c.desc;
    }

    auto current = plan_codex_bindings(kFresh);
    ASSERT_TRUE(current) << current.error();
    EXPECT_TRUE(current->in_place);
    EXPECT_FALSE(current->outdated);
}

// A [tui] section added after the install, as Codex's documentation tells
// users to, must leave a file Codex reads.
TEST(CodexBindings, ATuiSectionAddedLaterStaysValid) {
    for (const std::string& input : {std::string(), std::string("model = \"o3\"\n"),
                                     std::string("[tui.keymap.pager]\nclose = \"q\"\n")}) {
        auto plan = plan_codex_bindings(input);
        ASSERT_TRUE(plan) << plan.error();
        EXPECT_TRUE(check_toml(plan->content + "\n[tui]\nnotifications = true\n")) << input;
    }
}

// An install by an earlier version left `tui = { ... }`; the user then added
// [tui]. Codex refuses that file; restore (strip) and repair (strip, then
// plan) move the entries into standard tables and keep the user's.
TEST(CodexBindings, InlineTrapGolden) {
    const fs::path dir = golden_dir() / "inline-trap";
    const std::string earlier = read_bytes(dir / "earlier.toml");
    const std::string current = read_bytes(dir / "current.toml");
    ASSERT_FALSE(check_toml(current));
    auto stripped = strip_codex_bindings(earlier, current);
    ASSERT_TRUE(stripped) << stripped.error();
    auto repaired = plan_codex_bindings(*stripped);
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_TRUE(repaired->conflicts.empty());
    if (std::getenv("KESTRELON_UPDATE_GOLDEN")) {
        write_bytes(dir / "restored.toml", *stripped);
        write_bytes(dir / "repaired.toml", repaired->content);
    }
    EXPECT_EQ(*stripped, read_bytes(dir / "restored.toml"));
    EXPECT_EQ(repaired->content, read_bytes(dir / "repaired.toml"));
    toml::table restored = toml::parse(*stripped);
    EXPECT_EQ(restored.at_path("tui.notifications").value<bool>(), true);
    EXPECT_EQ(restored.at_path("model").value<std::string>(), "gpt-5");
}

// Codex's first start adds screen_reader_detection_done under [tui]; trusting
// a folder adds a [projects."…"] table. The entries stay in place, and
// stripping keeps what Codex added.
TEST(CodexBindings, RewrittenByCodexGolden) {
    const fs::path dir = golden_dir() / "rewritten-by-codex";
    const std::string input = read_bytes(dir / "input.toml");
    const std::string rewritten = read_bytes(dir / "rewritten.toml");
    auto planned = plan_codex_bindings(input);
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_FALSE(planned->in_place);
    auto replanned = plan_codex_bindings(rewritten);
    ASSERT_TRUE(replanned) << replanned.error();
    EXPECT_TRUE(replanned->in_place);
    EXPECT_EQ(replanned->content, rewritten);
    auto stripped = strip_codex_bindings(input, rewritten);
    ASSERT_TRUE(stripped) << stripped.error();
    if (std::getenv("KESTRELON_UPDATE_GOLDEN"))
        write_bytes(dir / "restored.toml", *stripped);
    EXPECT_EQ(*stripped, read_bytes(dir / "restored.toml"));
    toml::table restored = toml::parse(*stripped);
    EXPECT_EQ(restored.at_path("tui.screen_reader_detection_done").value<bool>(), true);
    EXPECT_FALSE(restored.at_path("tui.keymap.editor.insert_newline"));
}

} // namespace
} // namespace kestrelon
