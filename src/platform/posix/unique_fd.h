#pragma once

// The one owner of a file descriptor in this tree: closes it when it goes out
// of scope; movable, not copyable.
//
//     UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
//     if (!fd) return fail(system_error(errno));
//     if (fd.close() != 0) ...   // when a delayed write error matters

#include <unistd.h>

#include <utility>

namespace kestrelon {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() { (void)close(); }
    // Closes now; the result is close()'s, which can report a delayed write
    // error. Closing an empty owner succeeds.
    [[nodiscard]] int close() {
        int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int fd_ = -1;
};

} // namespace kestrelon
