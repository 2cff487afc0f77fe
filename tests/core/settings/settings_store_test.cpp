#include "core/json_text.h"
#include "core/settings/settings_location.h"
#include "core/settings/settings_registry.h"
#include "core/settings/terminal_variant_setting.h"

#include "tests/core/settings/fake_settings_io.h"
#include "tests/support/recording_log_sink.h"
#include "tests/support/result_matchers.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using testing::IsOk;

using test_support::RecordingLogSink;
using testing::ManualTimers;
using testing::MemorySettingsIo;

const std::filesystem::path kDirectory = "/data/dev.kestrelon.app";
const std::filesystem::path kFile = kDirectory / "kestrelon-settings.json";

class SettingsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsRegistry> make_registry() {
        return std::make_unique<SettingsRegistry>(kDirectory, io, timers.factory(), log);
    }
    std::shared_ptr<SettingsStore> open(SettingsRegistry& registry) {
        auto store = registry.open(kSettingsFileName);
        EXPECT_THAT(store, IsOk());
        // value() throws, which fails the test, when the store did not open.
        return store.value();
    }
    Json file_content() { return Json::parse(io->files.at(kFile)); }

    std::shared_ptr<MemorySettingsIo> io = std::make_shared<MemorySettingsIo>();
    ManualTimers timers;
    RecordingLogSink log;
};

TEST_F(SettingsStoreTest, MissingFileGivesAnEmptyStoreQuietly) {
    auto registry = make_registry();
    auto store = open(*registry);
    EXPECT_EQ(store->length(), 0u);
    EXPECT_TRUE(log.error_lines.empty());
    EXPECT_EQ(io->stale_sweeps, std::vector<std::filesystem::path>{kFile})
        << "a killed save's temporary files are swept at open";
}

// One stray comma read as no settings at all, and the page's first save then
// wrote its defaults over the user's file.
TEST_F(SettingsStoreTest, UnreadableFileIsMovedAsideNeverOverwritten) {
    const std::string aside = kFile.string() + ".unreadable-1700000000000";
    constexpr int kLevels = 50'000;
    struct Case {
        const char* desc;
        std::string content;
        std::string why;
    };
    const Case cases[] = {
        {"a trailing comma", R"({"aiSettings": {"mode": "local"},})", "it is not valid JSON"},
        {"an array", "[1, 2]", "it is not a JSON object"},
        {"a string", R"("zsh")", "it is not a JSON object"},
        {"empty", "", "it is not valid JSON"},
        // Copying or printing a value recurses once per level: a 100 KB file
        // nested 50,000 levels deep would overflow the stack at the next save.
        {"nested too deeply",
         R"({"deep": )" + std::string(kLevels, '[') + std::string(kLevels, ']') + "}",
         "it nests deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        io->files = {{kFile, c.content}};
        log.error_lines.clear();
        auto registry = make_registry();
        auto store = open(*registry);
        EXPECT_EQ(store->length(), 0u) << c.desc;
        ASSERT_EQ(log.error_lines.size(), 1u) << c.desc;
        EXPECT_EQ(log.error_lines[0], "Kestrelon settings " + kFile.string() +
                                          " could not be read (" + c.why + "); moved it to " +
                                          aside + " and started from defaults")
            << c.desc;

        store->set("terminalVariant", "zsh");
        ASSERT_THAT(store->save(), IsOk()) << c.desc;
        EXPECT_EQ(file_content(), Json({{"terminalVariant", "zsh"}})) << c.desc;
        EXPECT_EQ(io->files.at(aside), c.content) << c.desc << ": the user's bytes are kept";
    }

    io->files = {{kFile, "{\"fine\": " + std::string(kMaxJsonNesting - 1, '[') +
                             std::string(kMaxJsonNesting - 1, ']') + "}"}};
    auto registry = make_registry();
    EXPECT_TRUE(open(*registry)->has("fine")) << "512 levels still load";
}

TEST_F(SettingsStoreTest, FileThatCannotBeReadIsMovedAsideToo) {
    io->unreadable[kFile] = "Permission denied";
    auto registry = make_registry();
    auto store = open(*registry);
    ASSERT_EQ(log.error_lines.size(), 1u);
    EXPECT_EQ(log.error_lines[0], "Kestrelon settings " + kFile.string() +
                                      " could not be read (Permission denied); moved it to " +
                                      kFile.string() + ".unreadable-1700000000000" +
                                      " and started from defaults");
    EXPECT_FALSE(io->unreadable.contains(kFile));
}

// When the file cannot be moved aside either (a read-only folder, a link to a
// FIFO), no save may write over it: the memory still works for this run.
TEST_F(SettingsStoreTest, FileThatCannotBeMovedAsideIsNeverSavedOver) {
    io->files[kFile] = "{oops";
    io->move_error = "Read-only file system";
    auto registry = make_registry();
    auto store = open(*registry);
    const std::string why = "Kestrelon settings " + kFile.string() +
                            " could not be read (it is not valid JSON) and could not be moved "
                            "aside: Read-only file system";
    EXPECT_EQ(log.error_lines,
              std::vector<std::string>{why + "; starting from defaults without saving over it"});
    store->set("terminalVariant", "bash");
    EXPECT_EQ(store->save(), Status(fail(why)));
    EXPECT_EQ(store->get("terminalVariant"), Json("bash"));
    registry.reset();
    EXPECT_EQ(io->writes, 0);
    EXPECT_EQ(io->files.at(kFile), "{oops");
}

// An edit made by hand while the app runs that breaks the file is caught by
// the next save, which moves it aside before writing.
TEST_F(SettingsStoreTest, FileBrokenWhileRunningIsMovedAsideAtTheNextSave) {
    io->files[kFile] = R"({"a": 1})";
    auto registry = make_registry();
    auto store = open(*registry);
    io->files[kFile] = R"({"a": 1, "b": })";
    store->set("c", 3);
    ASSERT_THAT(store->save(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"a", 1}, {"c", 3}})) << "what was last read is kept";
    EXPECT_EQ(io->files.at(kFile.string() + ".unreadable-1700000000000"), R"({"a": 1, "b": })");
    EXPECT_EQ(log.error_lines.size(), 1u);
}

TEST_F(SettingsStoreTest, OpenersShareOneInstance) {
    io->files[kFile] = R"({"aiSettings": {"provider": "gemini"}})";
    auto registry = make_registry();
    auto backend_side = open(*registry);
    auto page_side = open(*registry);
    EXPECT_EQ(backend_side, page_side);

    page_side->set("telemetryEnabled", false);
    EXPECT_EQ(backend_side->get("telemetryEnabled"), Json(false));
    backend_side->set("terminalVariant", "bash");
    EXPECT_EQ(page_side->get("terminalVariant"), Json("bash"));
    EXPECT_EQ(io->writes, 0) << "sharing does not go through the disk";
}

TEST_F(SettingsStoreTest, OperationsOnKeys) {
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("b", 1);
    store->set("a", Json::array({1, 2}));
    store->set("b", 2);
    EXPECT_TRUE(store->has("a"));
    EXPECT_FALSE(store->has("c"));
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(store->values(), (std::vector<Json>{2, Json::array({1, 2})}));
    EXPECT_EQ(store->entries().at(1), (std::pair<std::string, Json>{"a", Json::array({1, 2})}));
    EXPECT_EQ(store->length(), 2u);
    EXPECT_TRUE(store->erase("b"));
    EXPECT_FALSE(store->erase("b"));
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"a"}));
    store->clear();
    EXPECT_EQ(store->length(), 0u);
}

TEST_F(SettingsStoreTest, AutomaticSaveWritesOnceAfterTheLastChange) {
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("a", 1);
    store->set("b", 2);
    EXPECT_EQ(io->writes, 0);
    EXPECT_EQ(timers.last_delay, std::chrono::milliseconds(100));
    ASSERT_TRUE(timers.fire());
    EXPECT_EQ(io->writes, 1);
    EXPECT_EQ(file_content(), (Json{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(timers.fire()) << "one write for the whole burst";
}

TEST_F(SettingsStoreTest, AutomaticSaveSkipsWhenAnExplicitSaveWroteAlready) {
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("terminalVariant", "zsh");
    ASSERT_TRUE(store->save());
    ASSERT_TRUE(timers.fire());
    EXPECT_EQ(io->writes, 1);
}

TEST_F(SettingsStoreTest, SaveKeepsKeysTheBackendDoesNotKnow) {
    io->files[kFile] = R"({"aiSettings": {"mode": "local"}, "localTelemetryAggregates": {"n": 3}})";
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("terminalVariant", "powershell");
    ASSERT_TRUE(store->save());
    EXPECT_EQ(file_content(), (Json{{"aiSettings", {{"mode", "local"}}},
                                    {"localTelemetryAggregates", {{"n", 3}}},
                                    {"terminalVariant", "powershell"}}));
}

// The user edits the file, or kestrelon-cli saves into it, while the app
// runs: a save changes only the keys this process changed, under the lock.
TEST_F(SettingsStoreTest, SaveChangesOnlyItsOwnKeysAndKeepsTheFiles) {
    io->files[kFile] = R"({"keep": 1, "edited": "old", "gone": true, "dropped": 0})";
    auto registry = make_registry();
    auto store = open(*registry);
    io->files[kFile] = R"({"keep": 1, "edited": "by hand", "dropped": 0, "added": [1]})";
    store->set("mine", "zsh");
    EXPECT_TRUE(store->erase("dropped"));
    store->set("after", 0);
    ASSERT_THAT(store->save(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"keep", 1},
                                    {"edited", "by hand"},
                                    {"added", Json::array({1})},
                                    {"mine", "zsh"},
                                    {"after", 0}}))
        << "new keys in the order they were set";
    EXPECT_EQ(store->get("edited"), Json("by hand")) << "the memory follows the file it wrote";
    EXPECT_EQ(store->get("added"), Json::array({1}));
    EXPECT_FALSE(store->has("gone"));
    EXPECT_EQ(io->writes_without_lock, 0);

    io->files[kFile] = R"({"mine": "zsh", "later": 2})";
    store->clear();
    store->set("only", 1);
    ASSERT_THAT(store->save(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"only", 1}})) << "clear empties the file";
}

// A change made while a save is between its read and its write is not lost:
// it stays for the next save.
TEST_F(SettingsStoreTest, ChangeDuringASaveWaitsForTheNextSave) {
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("first", 1);
    io->on_read = [&] {
        io->on_read = nullptr;
        store->set("during", 2);
        store->set("first", 3);
    };
    ASSERT_THAT(store->save(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"first", 1}}));
    EXPECT_EQ(store->get("during"), Json(2));
    EXPECT_EQ(store->get("first"), Json(3));
    ASSERT_THAT(store->save_if_changed(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"first", 3}, {"during", 2}}));
    const int writes = io->writes;
    ASSERT_THAT(store->save_if_changed(), IsOk());
    EXPECT_EQ(io->writes, writes) << "nothing left to save";
}

TEST_F(SettingsStoreTest, SaveFailsWithoutTheLock) {
    auto registry = make_registry();
    auto store = open(*registry);
    io->lock_error = "Could not create /data: Permission denied";
    store->set("a", 1);
    EXPECT_EQ(store->save(), Status(fail(*io->lock_error)));
    EXPECT_EQ(io->writes, 0);
    io->lock_error.reset();
    ASSERT_THAT(store->save_if_changed(), IsOk());
    EXPECT_EQ(file_content(), (Json{{"a", 1}}));
}

TEST_F(SettingsStoreTest, SaveFailureKeepsTheValueInMemory) {
    auto registry = make_registry();
    auto store = open(*registry);
    io->write_error = "Could not replace /data/dev.kestrelon.app/kestrelon-settings.json: "
                      "Read-only file system";
    store->set("terminalVariant", "zsh");
    Status saved = store->save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), *io->write_error);
    EXPECT_EQ(store->get("terminalVariant"), Json("zsh"));

    ASSERT_TRUE(timers.fire());
    ASSERT_EQ(log.error_lines.size(), 1u);
    EXPECT_EQ(log.error_lines[0], "Could not save Kestrelon settings: " + *io->write_error);

    // The change is still unsaved: the next chance writes it.
    io->write_error.reset();
    registry.reset();
    EXPECT_EQ(file_content(), (Json{{"terminalVariant", "zsh"}}));
}

TEST_F(SettingsStoreTest, ReloadDropsUnsavedChanges) {
    io->files[kFile] = R"({"a": 1})";
    auto registry = make_registry();
    auto store = open(*registry);
    store->set("a", 2);
    io->files[kFile] = R"({"a": 3})";
    store->reload();
    EXPECT_EQ(store->get("a"), Json(3));
    ASSERT_TRUE(timers.fire());
    EXPECT_EQ(io->writes, 0);
}

TEST_F(SettingsStoreTest, ClosingTheRegistryWritesPendingChangesOnly) {
    auto registry = make_registry();
    auto store = open(*registry);
    registry.reset();
    EXPECT_EQ(io->writes, 0) << "nothing changed, nothing written";

    registry = make_registry();
    open(*registry)->set("telemetryEnabled", true);
    registry.reset();
    EXPECT_EQ(file_content(), (Json{{"telemetryEnabled", true}}));
}

TEST(SettingsRegistry, OpenFailsWithoutADataDirectory) {
    RecordingLogSink log;
    ManualTimers timers;
    SettingsRegistry registry(fail("no data directory"), std::make_shared<MemorySettingsIo>(),
                              timers.factory(), log);
    auto store = registry.open(kSettingsFileName);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), "no data directory");
}

TEST(SettingsLocation, DataDirectoryFollowsXdg) {
    struct Case {
        const char* desc;
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::optional<std::string> want; // nullopt: an error
    };
    const Case cases[] = {
        {"XDG_DATA_HOME wins", "/xdg", "/home/u", "/xdg/dev.kestrelon.app"},
        {"default under HOME", std::nullopt, "/home/u", "/home/u/.local/share/dev.kestrelon.app"},
        {"empty XDG_DATA_HOME", "", "/home/u", "/home/u/.local/share/dev.kestrelon.app"},
        {"relative XDG_DATA_HOME", "rel", "/home/u", "/home/u/.local/share/dev.kestrelon.app"},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt},
        {"relative HOME", std::nullopt, "home", std::nullopt},
    };
    for (const Case& c : cases) {
        auto directory =
            application_data_directory([&](std::string_view name) -> std::optional<std::string> {
                return name == "XDG_DATA_HOME" ? c.xdg_data_home
                       : name == "HOME"        ? c.home
                                               : std::nullopt;
            });
        ASSERT_EQ(directory.has_value(), c.want.has_value()) << c.desc;
        if (c.want) {
            EXPECT_EQ(*directory, *c.want) << c.desc;
        }
    }
}

TEST(TerminalVariantSetting, RestoresOnlyRealShells) {
    struct Case {
        const char* desc;
        std::optional<Json> stored;
        std::optional<TerminalVariant> want;
    };
    const Case cases[] = {
        {"zsh", Json("zsh"), TerminalVariant::Zsh},
        {"bash", Json("bash"), TerminalVariant::Bash},
        {"powershell", Json("powershell"), TerminalVariant::Powershell},
        {"unknown keeps the default", Json("unknown"), std::nullopt},
        {"capitalised", Json("Bash"), std::nullopt},
        {"a number", Json(2), std::nullopt},
        {"an object", Json::object(), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restorable_terminal_variant(c.stored), c.want) << c.desc;
}

} // namespace
} // namespace kestrelon
