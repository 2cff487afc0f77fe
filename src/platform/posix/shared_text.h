#pragma once

// One text that a writer thread publishes and other processes read without a
// call: a memory file holding a sequence number, the length and the bytes.
// The writer marks the sequence odd while it copies and even when done; a
// reader copies and keeps the copy only when the sequence was even and did
// not move meanwhile, so it never sees half of one text and half of the next.
// Nobody waits for anybody.
//
//     auto shared = SharedTextWriter::create("kestrelon-controller-state", 256 * 1024);
//     shared->write(text);                        // the writer's thread only
//     auto reader = SharedTextReader::open(shared->path());   // another process
//     auto latest = reader->read();               // nullopt: nothing written yet

#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

struct SharedTextLayout;

class SharedTextWriter {
public:
    // `capacity` bytes of text at most; longer texts are refused by write().
    static Result<SharedTextWriter> create(const std::string& name, std::size_t capacity);
    SharedTextWriter(SharedTextWriter&& other) noexcept;
    SharedTextWriter& operator=(SharedTextWriter&&) = delete;
    ~SharedTextWriter();

    // A path that other processes of this user open to read the text while
    // this process lives.
    const std::string& path() const { return path_; }
    // From one thread at a time.
    Status write(std::string_view text);

private:
    SharedTextWriter(UniqueFd fd, SharedTextLayout* layout, std::size_t size);
    UniqueFd fd_;
    SharedTextLayout* layout_ = nullptr;
    std::size_t size_ = 0;
    std::string path_;
};

class SharedTextReader {
public:
    static Result<SharedTextReader> open(const std::string& path);
    SharedTextReader(SharedTextReader&& other) noexcept;
    SharedTextReader& operator=(SharedTextReader&&) = delete;
    ~SharedTextReader();

    // The latest complete text, nullopt before the first write, an error
    // when the writer kept changing it through every attempt.
    Result<std::optional<std::string>> read();

private:
    SharedTextReader(const SharedTextLayout* layout, std::size_t size);
    const SharedTextLayout* layout_ = nullptr;
    std::size_t size_ = 0;
    // The last text read and its sequence: an unchanged text is not copied again.
    std::uint64_t last_sequence_ = 0;
    std::string last_text_;
};

} // namespace kestrelon
