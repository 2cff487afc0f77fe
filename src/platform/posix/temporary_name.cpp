#include "platform/posix/temporary_name.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <sys/random.h>
#include <thread>

namespace kestrelon {
namespace {

constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// splitmix64: tiny, fast and good enough for names that are checked with
// O_EXCL anyway.
struct NameGenerator {
    std::uint64_t state;

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound) by rejecting the uneven top of the range.
    std::uint64_t below(std::uint64_t bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        for (;;) {
            std::uint64_t value = next();
            if (value < limit)
                return value % bound;
        }
    }
};

std::uint64_t initial_seed() {
    auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return now ^ (std::hash<std::thread::id>{}(std::this_thread::get_id()) << 1);
}

NameGenerator& generator() {
    thread_local NameGenerator instance{initial_seed()};
    return instance;
}

} // namespace

std::string random_temporary_name() {
    std::string name = ".tmp";
    for (std::size_t i = 0; i < kRandomLength; ++i)
        name += kAlphabet[generator().below(kAlphabet.size())];
    return name;
}

bool is_temporary_name_suffix(std::string_view text) {
    return text.size() == kRandomLength &&
           text.find_first_not_of(kAlphabet) == std::string_view::npos;
}

void reseed_temporary_names() {
    std::uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
        seed = initial_seed() ^ generator().next();
    generator().state = seed;
}

void seed_temporary_names(std::uint64_t seed) {
    generator().state = seed;
}

} // namespace kestrelon
