#include "core/adapters/manifest.h"

#include "core/adapters/tool_list.h"

#include "tests/core/adapters/fake_adapter_services.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using testing::ErrorIs;

const std::filesystem::path kHome = "/home/u";
constexpr const char* kManifestPath = "/home/u/.kestrelon/adapters/claude.json";

std::string manifest_text(std::string_view body) {
    return "{" + std::string(body) + "}";
}

constexpr std::string_view kValidBody =
    R"("version":1,"profile":"claude","configPath":"/home/u/.claude/keybindings.json",)"
    R"("backupPath":"/home/u/.claude/keybindings.json.kestrelon-backup-5",)"
    R"("originalExisted":true,"installedHash":"0123456789abcdef")";

TEST(Manifest, SerialisesInFixedOrderWithoutTrailingNewline) {
    Manifest manifest{.version = 1,
                      .profile = "claude",
                      .config_path = "/home/u/.claude/keybindings.json",
                      .backup_path = std::nullopt,
                      .original_existed = false,
                      .installed_hash = "cbf29ce484222325"};
    EXPECT_EQ(serialize_manifest(manifest), R"({
  "version": 1,
  "profile": "claude",
  "configPath": "/home/u/.claude/keybindings.json",
  "backupPath": null,
  "originalExisted": false,
  "installedHash": "cbf29ce484222325"
})");
    manifest.backup_path = "/b";
    auto text = serialize_manifest(manifest);
    ASSERT_TRUE(text);
    EXPECT_EQ(parse_manifest(*text), manifest);
}

TEST(Manifest, SerialisingAPathThatIsNotUtf8Fails) {
    Manifest manifest{.profile = "claude", .config_path = "/home/\xff/x"};
    auto text = serialize_manifest(manifest);
    ASSERT_FALSE(text);
    EXPECT_NE(text.error().find("invalid UTF-8"), std::string::npos) << text.error();
}

TEST(Manifest, Loading) {
    struct Case {
        const char* desc;
        std::optional<std::string> file;
        Profile profile;
        Result<std::string> want_backup;
    };
    const std::string valid = manifest_text(kValidBody);
    const Case cases[] = {
        {"valid", valid, Profile::Claude, "/home/u/.claude/keybindings.json.kestrelon-backup-5"},
        {"absent", std::nullopt, Profile::Claude, fail("Adapter manifest does not exist.")},
        {"extra key ignored, keys in any order",
         R"({"installedHash":"x","extra":[1],"originalExisted":false,"configPath":"/home/u/.claude/keybindings.json","profile":"claude","version":1,"backupPath":"/b"})",
         Profile::Claude, "/b"},
        {"backslashes name the same path",
         R"({"version":1,"profile":"claude","configPath":"\\home\\u\\.claude\\keybindings.json","backupPath":"/b","originalExisted":true,"installedHash":"x"})",
         Profile::Claude, "/b"},
        {"version 2",
         R"({"version":2,"profile":"claude","configPath":"/home/u/.claude/keybindings.json","originalExisted":true,"installedHash":"x"})",
         Profile::Claude, fail("Adapter manifest does not match this tool configuration.")},
        {"another tool's profile", valid, Profile::Gemini,
         fail("Adapter manifest does not match this tool configuration.")},
        {"another configuration",
         R"({"version":1,"profile":"claude","configPath":"/home/v/.claude/keybindings.json","originalExisted":true,"installedHash":"x"})",
         Profile::Claude, fail("Adapter manifest does not match this tool configuration.")},
        {"missing field", R"({"version":1,"profile":"claude"})", Profile::Claude,
         fail("Adapter manifest is invalid: missing field `configPath`")},
        {"wrong type",
         R"({"version":"1","profile":"claude","configPath":"/home/u/.claude/keybindings.json","originalExisted":true,"installedHash":"x"})",
         Profile::Claude,
         fail("Adapter manifest is invalid: invalid type for `version`: expected an unsigned "
              "8-bit number")},
        {"version beyond 8 bits",
         R"({"version":257,"profile":"claude","configPath":"/home/u/.claude/keybindings.json","originalExisted":true,"installedHash":"x"})",
         Profile::Claude,
         fail("Adapter manifest is invalid: invalid type for `version`: expected an unsigned "
              "8-bit number")},
        {"backupPath of the wrong type",
         R"({"version":1,"profile":"claude","configPath":"/home/u/.claude/keybindings.json","backupPath":3,"originalExisted":true,"installedHash":"x"})",
         Profile::Claude,
         fail("Adapter manifest is invalid: invalid type for `backupPath`: expected a string or "
              "null")},
        {"root not an object", "[]", Profile::Claude,
         fail("Adapter manifest is invalid: invalid type: expected a manifest object")},
    };
    for (const Case& c : cases) {
        testing::MemoryConfigFiles files;
        std::string path = manifest_path(c.profile, kHome).string();
        if (c.file)
            files.files[path] = *c.file;
        auto loaded = load_manifest(files, c.profile, kHome);
        ASSERT_EQ(loaded.has_value(), c.want_backup.has_value()) << c.desc;
        if (loaded)
            EXPECT_EQ(loaded->backup_path.value_or(""), *c.want_backup) << c.desc;
        else
            EXPECT_EQ(loaded.error(), c.want_backup.error()) << c.desc;
    }
}

TEST(Manifest, LoadErrorsOfTheParserAndTheFileKeepTheirText) {
    testing::MemoryConfigFiles files;
    files.files[kManifestPath] = "{not json";
    auto broken = load_manifest(files, Profile::Claude, kHome);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(
        broken.error().starts_with("Adapter manifest is invalid: [json.exception.parse_error"))
        << broken.error();
    EXPECT_NE(broken.error().find("line 1, column 3"), std::string::npos) << broken.error();

    files.files.clear();
    files.symlinks[kManifestPath] = "/elsewhere";
    EXPECT_THAT(
        load_manifest(files, Profile::Claude, kHome),
        ErrorIs(
            std::string("adapter manifest is a symbolic link. Kestrelon will not replace it: ") +
            kManifestPath));
}

TEST(Manifest, TerminalHasNone) {
    testing::MemoryConfigFiles files;
    files.files["/home/u/.kestrelon/adapters/terminal.json"] =
        R"({"version":1,"profile":"terminal","configPath":"","originalExisted":false,"installedHash":"x"})";
    EXPECT_THAT(load_manifest(files, Profile::Terminal, kHome),
                ErrorIs("Terminal does not have an adapter manifest"));
}

} // namespace
} // namespace kestrelon
