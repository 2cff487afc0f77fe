#include "core/input/clipboard_content.h"

#include "tests/support/result_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

using testing::ErrorIs;
using ::testing::HasSubstr;
using testing::HasValue;
using testing::IsOk;
using Types = std::vector<std::string>;

TEST(ClipboardContent, KeepsEveryTypeWithContentOnceInTheOwnersOrder) {
    struct Case {
        const char* desc;
        Types offered;
        Types want;
    };
    const Case cases[] = {
        {"nothing offered", {}, {}},
        {"rich text and its plain form", {"text/html", "text/plain"}, {"text/html", "text/plain"}},
        {"X bookkeeping targets carry no content",
         {"TARGETS", "UTF8_STRING", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "image/png"},
         {"UTF8_STRING", "image/png"}},
        {"a type offered twice is read once",
         {"text/plain", "image/png", "text/plain"},
         {"text/plain", "image/png"}},
        {"the history hint is the owner's content too",
         {"text/plain", "x-kde-passwordManagerHint"},
         {"text/plain", "x-kde-passwordManagerHint"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(types_worth_keeping(c.offered), c.want) << c.desc;
}

TEST(ClipboardContent, RefusesMoreThanTheLimitNamingTheType) {
    EXPECT_THAT(within_clipboard_limit(0, "text/plain"), IsOk());
    EXPECT_THAT(within_clipboard_limit(kClipboardSizeLimit, "image/png"), IsOk());
    EXPECT_THAT(within_clipboard_limit(kClipboardSizeLimit + 1, "image/png"),
                ErrorIs("the clipboard holds more than 64 MiB (reading \"image/png\"); it is left "
                        "as it is"));
}

TEST(ClipboardContent, OnlyTextReadsArePastes) {
    struct Case {
        const char* type;
        bool paste;
    };
    const Case cases[] = {
        {"text/plain;charset=utf-8", true},
        {"text/plain", true},
        {"UTF8_STRING", true},
        {"TEXT", true},
        {"STRING", true},
        {"x-kde-passwordManagerHint", false},
        {"text/html", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_paste_read(c.type), c.paste) << c.type;
    for (std::string_view type : kPastedTextTypes)
        EXPECT_TRUE(is_paste_read(type)) << type;
}

TEST(ClipboardContent, EncodedContentDecodesToTheSameItems) {
    const std::string binary("\0\n1 2\n\xff", 7);
    const ClipboardContent cases[] = {
        {},
        {{"text/plain", ""}},
        {{"text/html", "<b>bold</b>"}, {"text/plain", "bold"}},
        {{"image/png", binary}, {"x-kde-passwordManagerHint", "secret"}},
        {{"application/x-odd type\nwith a line", "héllo → 世界"}},
    };
    for (const ClipboardContent& content : cases)
        EXPECT_THAT(decode_clipboard_content(encode_clipboard_content(content)), HasValue(content));
    EXPECT_EQ(encode_clipboard_content({{"text/html", "<b>x</b>"}, {"text/plain", "x"}}),
              "9 8\ntext/html<b>x</b>10 1\ntext/plainx");
}

TEST(ClipboardContent, MalformedOrOversizedBytesAreRefused) {
    struct Case {
        const char* desc;
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"no header", "text/plain", "malformed header"},
        {"no data size", "10\ntext/plain", "malformed header"},
        {"a negative size", "-1 2\nab", "malformed header"},
        {"the type cut short", "10 0\ntext", "ends early"},
        {"the data cut short", "10 5\ntext/plainab", "ends early"},
        {"an item without a type", "0 1\nx", "without a type"},
        {"more than the limit", "10 " + std::to_string(kClipboardSizeLimit + 1) + "\ntext/plain",
         "more than 64 MiB (reading \"text/plain\")"},
        {"a size past any integer", "10 99999999999999999999999\ntext/plain", "malformed header"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(decode_clipboard_content(c.bytes), ErrorIs(HasSubstr(c.want))) << c.desc;
}

} // namespace
} // namespace kestrelon
