#include "platform/posix/shared_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace kestrelon {
namespace {

TEST(SharedText, ReaderSeesNothingThenEachWrittenText) {
    auto writer = SharedTextWriter::create("shared-text-test", 64);
    ASSERT_TRUE(writer) << writer.error();
    auto reader = SharedTextReader::open(writer->path());
    ASSERT_TRUE(reader) << reader.error();
    auto nothing = reader->read();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);

    // Lengths around the 8-byte words, the empty text and the full capacity.
    for (std::string text : {std::string("{}"), std::string("12345678"), std::string("123456789"),
                             std::string(), std::string(64, 'x'), std::string("{\"a\":1}")}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(writer->write(text));
        auto read = reader->read();
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(*read);
        EXPECT_EQ(**read, text);
    }
}

TEST(SharedText, RefusesATextOverItsCapacityAndKeepsTheLastOne) {
    auto writer = SharedTextWriter::create("shared-text-test", 16);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write("kept"));
    auto refused = writer->write(std::string(17, 'x'));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Text of 17 bytes exceeds the 16 bytes of the shared text");
    auto reader = SharedTextReader::open(writer->path());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->read().value().value(), "kept");
}

TEST(SharedText, OpeningAMissingTextFails) {
    auto reader = SharedTextReader::open("/nonexistent/shared-text");
    ASSERT_FALSE(reader);
    EXPECT_NE(reader.error().find("Could not open the shared text /nonexistent/shared-text"),
              std::string::npos);
}

// A reader racing the writer gets whole texts only: every text it reads is
// one the writer wrote, never a mix of two.
TEST(SharedText, ReaderRacingTheWriterReadsWholeTexts) {
    auto writer = SharedTextWriter::create("shared-text-test", 4096);
    ASSERT_TRUE(writer);
    auto reader = SharedTextReader::open(writer->path());
    ASSERT_TRUE(reader);
    std::atomic<bool> done = false;
    std::thread writing([&] {
        for (int i = 1; i <= 20000; ++i) {
            // Each text is one repeated letter, of a length that varies.
            const char letter = static_cast<char>('a' + i % 26);
            (void)writer->write(std::string(static_cast<std::size_t>(100 + i % 900), letter));
        }
        done = true;
    });
    while (!done) {
        // A reader the writer outran a thousand times in a row gets an error
        // and reads again at the next poll.
        auto read = reader->read();
        if (!read || !*read)
            continue;
        const std::string& text = **read;
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.find_first_not_of(text.front()), std::string::npos) << "a torn text";
    }
    writing.join();
    EXPECT_EQ(reader->read().value().value(), std::string(100 + 20000 % 900, 'a' + 20000 % 26));
}

} // namespace
} // namespace kestrelon
