#include "core/adapters/cli_detection.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <future>

namespace kestrelon {
namespace {

constexpr std::size_t kVersionTextLimit = 120;

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_ascii_alnum(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A numeric identifier: digits without a leading zero, fitting 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || !std::ranges::all_of(text, is_ascii_digit))
        return std::nullopt;
    if (text.size() > 1 && text.front() == '0')
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones of the
// pre-release part must not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    for (std::string_view part : split(text, '.')) {
        if (part.empty())
            return false;
        if (!std::ranges::all_of(part, [](char c) { return is_ascii_alnum(c) || c == '-'; }))
            return false;
        if (numeric_without_leading_zero && std::ranges::all_of(part, is_ascii_digit) &&
            part.size() > 1 && part.front() == '0')
            return false;
    }
    return true;
}

// Unicode white space, for splitting valid UTF-8 text into words.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

// Decodes one code point of valid UTF-8 at `index`; returns its length.
std::size_t decode_at(std::string_view text, std::size_t index, char32_t& out) {
    auto byte = static_cast<unsigned char>(text[index]);
    std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    length = std::min(length, text.size() - index);
    char32_t value = length == 1 ? byte : byte & (0xff >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[index + i]) & 0x3f);
    out = value;
    return length;
}

std::vector<std::string_view> unicode_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t c = 0;
        std::size_t length = decode_at(text, index, c);
        if (is_unicode_space(c)) {
            if (index > start)
                words.push_back(text.substr(start, index - start));
            start = index + length;
        }
        index += length;
    }
    if (index > start)
        words.push_back(text.substr(start, index - start));
    return words;
}

std::string_view trim_unicode_space(std::string_view text) {
    auto words = unicode_words(text);
    if (words.empty())
        return {};
    const char* begin = words.front().data();
    const char* end = words.back().data() + words.back().size();
    return {begin, static_cast<std::size_t>(end - begin)};
}

bool version_character(char c) {
    return is_ascii_alnum(c) || c == '.' || c == '-' || c == '+';
}

std::string_view strip_to_version_characters(std::string_view word) {
    while (!word.empty() && !version_character(word.front()))
        word.remove_prefix(1);
    while (!word.empty() && !version_character(word.back()))
        word.remove_suffix(1);
    return word;
}

struct MinimumVersion {
    std::uint64_t major;
    std::uint64_t minor;
    std::uint64_t patch;
};

std::optional<MinimumVersion> minimum_version(Profile profile) {
    switch (profile) {
    case Profile::Claude:
        return MinimumVersion{2, 1, 18};
    case Profile::Gemini:
        return MinimumVersion{0, 35, 0};
    case Profile::Codex:
        return MinimumVersion{0, 145, 0};
    case Profile::Terminal:
        return std::nullopt;
    }
    return std::nullopt;
}

// Paths are compared in their normal form: `dir//bin` and `dir/./bin` name
// `dir/bin`, and a trailing separator is no different path.
void add_candidate(std::vector<std::string>& candidates, const std::filesystem::path& candidate) {
    std::string normal = candidate.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    // `./claude` stays a path: the bare name would be searched for in PATH.
    if (candidate.has_parent_path() && normal.find('/') == std::string::npos)
        normal = "./" + normal;
    if (std::ranges::find(candidates, normal) == candidates.end())
        candidates.push_back(std::move(normal));
}

// The candidate's `--version` outcome: from the cache when the executable
// is unchanged since it last answered, else by running it.
Result<FinishedProcess> version_outcome(const ProcessRequest& request, const ExecutableFile& file,
                                        const AdapterContext& context) {
    if (context.detections)
        if (auto cached = context.detections->find(file))
            return *cached;
    auto outcome = context.processes->run_to_completion(request);
    if (context.detections)
        context.detections->store(file, outcome);
    return outcome;
}

CliDetection detect_terminal(const AdapterEnvironment& environment) {
    CliDetection detection;
    detection.detected = true;
    if (!environment.shell)
        return detection;
    detection.executable_path = *environment.shell;
    std::string name = std::filesystem::path(*environment.shell).filename().string();
    if (!name.empty())
        detection.version_text = std::move(name);
    return detection;
}

} // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false))
            return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true))
            return std::nullopt;
        text = text.substr(0, dash);
    }
    auto parts = split(text, '.');
    if (parts.size() != 3)
        return std::nullopt;
    auto major = parse_number(parts[0]);
    auto minor = parse_number(parts[1]);
    auto patch = parse_number(parts[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::optional<SemanticVersion> find_version(std::string_view text) {
    for (std::string_view word : unicode_words(text))
        if (auto version = parse_semantic_version(strip_to_version_characters(word)))
            return version;
    return std::nullopt;
}

bool version_supported(Profile profile, const SemanticVersion& version) {
    auto minimum = minimum_version(profile);
    if (!minimum)
        return false;
    if (version.major != minimum->major)
        return version.major > minimum->major;
    if (version.minor != minimum->minor)
        return version.minor > minimum->minor;
    return version.patch >= minimum->patch;
}

std::string version_text_from_output(Profile profile, std::string_view output) {
    std::string unavailable = std::string(to_string(profile)) + " version unavailable";
    if (!is_valid_utf8(output))
        return unavailable;
    for (std::string_view line : split(output, '\n')) {
        std::string_view trimmed = trim_unicode_space(line);
        if (!trimmed.empty())
            return std::string(first_code_points(trimmed, kVersionTextLimit));
    }
    return unavailable;
}

std::vector<std::string> detection_candidates(Profile profile, const std::filesystem::path& home,
                                              const std::optional<std::string>& path_variable) {
    const std::string name(to_string(profile));
    std::vector<std::string> candidates;
    add_candidate(candidates, name);
    if (path_variable) {
        // An empty entry joins to the bare name, which is already listed.
        for (std::string_view directory : split(*path_variable, ':'))
            add_candidate(candidates, std::filesystem::path(directory) / name);
    }
    for (const std::filesystem::path& directory :
         {home / ".local/bin", home / "bin", home / ".npm-global/bin", home / ".bun/bin",
          std::filesystem::path("/opt/homebrew/bin"), std::filesystem::path("/usr/local/bin"),
          std::filesystem::path("/usr/bin")})
        add_candidate(candidates, directory / name);
    if (profile == Profile::Codex)
        add_candidate(candidates, "/Applications/ChatGPT.app/Contents/Resources/codex");
    return candidates;
}

CliDetection detect_cli(Profile profile, const std::filesystem::path& home,
                        const AdapterContext& context) {
    if (!is_tool_profile(profile))
        return detect_terminal(context.environment);
    std::vector<std::string> tried;
    std::optional<std::string> timed_out;
    for (const std::string& candidate :
         detection_candidates(profile, home, context.environment.path)) {
        ProcessRequest request{.program = candidate,
                               .arguments = {"--version"},
                               .search_path = context.environment.path,
                               .deadline = kVersionDeadline};
        auto file = context.processes->locate(request);
        if (!file || std::ranges::find(tried, file->path) != tried.end())
            continue;
        tried.push_back(file->path);
        auto finished = version_outcome(request, *file, context);
        if (!finished && finished.error() == kDeadlineMissed && !timed_out)
            timed_out = candidate;
        if (!finished || finished->exit_code != 0)
            continue;
        CliDetection detection;
        detection.version_text =
            version_text_from_output(profile, finished->standard_output + finished->standard_error);
        detection.executable_path = candidate;
        detection.parsed_version = find_version(*detection.version_text);
        detection.detected = true;
        detection.supported =
            detection.parsed_version && version_supported(profile, *detection.parsed_version);
        return detection;
    }
    CliDetection nothing;
    nothing.timed_out_path = std::move(timed_out);
    return nothing;
}

std::array<CliDetection, 3> detect_tools(const std::filesystem::path& home,
                                         const AdapterContext& context) {
    // The three detections run at once because each may wait up to its
    // timeout for a tool that hangs; std::async is standard C++, and the
    // processes themselves are started through the injected context.
    auto detect = [&](Profile profile) {
        return std::async(std::launch::async,
                          [&, profile] { return detect_cli(profile, home, context); });
    };
    auto claude = detect(Profile::Claude);
    auto gemini = detect(Profile::Gemini);
    auto codex = detect(Profile::Codex);
    return {claude.get(), gemini.get(), codex.get()};
}

} // namespace kestrelon
