// The sequence lock below needs its two fences. GCC's thread sanitizer cannot
// model fences and refuses them as an error under -Werror; the readers and
// the writer touch the text only through atomic words, so nothing is hidden
// from it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "platform/posix/shared_text.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <utility>

namespace kestrelon {

// The text lives in 8-byte words copied with relaxed atomic operations, so
// that a reader racing the writer reads stale words, never undefined ones;
// the sequence decides whether the copy is kept.
struct SharedTextLayout {
    std::atomic<std::uint64_t> sequence;
    std::atomic<std::uint64_t> length;
    // The words follow.
};

namespace {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

constexpr int kReadAttempts = 1000;

std::size_t mapping_size(std::size_t capacity) {
    return sizeof(SharedTextLayout) + (capacity + 7) / 8 * 8;
}

std::size_t capacity_of(std::size_t size) {
    return size - sizeof(SharedTextLayout);
}

std::atomic<std::uint64_t>* words_of(SharedTextLayout* layout) {
    return reinterpret_cast<std::atomic<std::uint64_t>*>(layout + 1);
}

const std::atomic<std::uint64_t>* words_of(const SharedTextLayout* layout) {
    return reinterpret_cast<const std::atomic<std::uint64_t>*>(layout + 1);
}

std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

SharedTextWriter::SharedTextWriter(UniqueFd fd, SharedTextLayout* layout, std::size_t size)
    : fd_(std::move(fd)), layout_(layout), size_(size),
      path_("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_.get())) {}

SharedTextWriter::SharedTextWriter(SharedTextWriter&& other) noexcept
    : fd_(std::move(other.fd_)), layout_(std::exchange(other.layout_, nullptr)), size_(other.size_),
      path_(std::move(other.path_)) {}

SharedTextWriter::~SharedTextWriter() {
    if (layout_)
        ::munmap(layout_, size_);
}

Result<SharedTextWriter> SharedTextWriter::create(const std::string& name, std::size_t capacity) {
    UniqueFd fd(::memfd_create(name.c_str(), MFD_CLOEXEC));
    if (!fd)
        return fail(system_error("Could not create the shared text " + name));
    const std::size_t size = mapping_size(capacity);
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
        return fail(system_error("Could not size the shared text " + name));
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (memory == MAP_FAILED)
        return fail(system_error("Could not map the shared text " + name));
    // A fresh memory file reads as zeros: sequence 0, nothing written.
    return SharedTextWriter(std::move(fd), static_cast<SharedTextLayout*>(memory), size);
}

Status SharedTextWriter::write(std::string_view text) {
    if (text.size() > capacity_of(size_))
        return fail("Text of " + std::to_string(text.size()) + " bytes exceeds the " +
                    std::to_string(capacity_of(size_)) + " bytes of the shared text");
    const std::uint64_t sequence = layout_->sequence.load(std::memory_order_relaxed);
    layout_->sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t offset = 0; offset < text.size(); offset += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + offset, std::min<std::size_t>(8, text.size() - offset));
        words_of(layout_)[offset / 8].store(word, std::memory_order_relaxed);
    }
    layout_->length.store(text.size(), std::memory_order_relaxed);
    layout_->sequence.store(sequence + 2, std::memory_order_release);
    return {};
}

SharedTextReader::SharedTextReader(const SharedTextLayout* layout, std::size_t size)
    : layout_(layout), size_(size) {}

SharedTextReader::SharedTextReader(SharedTextReader&& other) noexcept
    : layout_(std::exchange(other.layout_, nullptr)), size_(other.size_),
      last_sequence_(other.last_sequence_), last_text_(std::move(other.last_text_)) {}

SharedTextReader::~SharedTextReader() {
    if (layout_)
        ::munmap(const_cast<SharedTextLayout*>(layout_), size_);
}

Result<SharedTextReader> SharedTextReader::open(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return fail(system_error("Could not open the shared text " + path));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return fail(system_error("Could not read the size of the shared text " + path));
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size < mapping_size(0))
        return fail("The shared text " + path + " is too small to hold a text");
    void* memory = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (memory == MAP_FAILED)
        return fail(system_error("Could not map the shared text " + path));
    return SharedTextReader(static_cast<const SharedTextLayout*>(memory), size);
}

Result<std::optional<std::string>> SharedTextReader::read() {
    std::string copy;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::uint64_t before = layout_->sequence.load(std::memory_order_acquire);
        if (before == 0)
            return std::nullopt;
        if (before == last_sequence_)
            return last_text_;
        if (before % 2 == 1) {
            ::sched_yield();
            continue;
        }
        const std::uint64_t length = layout_->length.load(std::memory_order_relaxed);
        if (length <= capacity_of(size_)) {
            copy.resize(length);
            for (std::size_t offset = 0; offset < length; offset += 8) {
                const std::uint64_t word =
                    words_of(layout_)[offset / 8].load(std::memory_order_relaxed);
                std::memcpy(copy.data() + offset, &word, std::min<std::size_t>(8, length - offset));
            }
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (layout_->sequence.load(std::memory_order_relaxed) == before &&
            length <= capacity_of(size_)) {
            last_sequence_ = before;
            last_text_ = copy;
            return copy;
        }
    }
    return fail("The shared text kept changing while it was read");
}

} // namespace kestrelon
